// Today's challenge from the leaderboard panel: the day's run played on the day's loadout with
// the player's progress held aside (nothing of it is kept but its place on the day's board),
// then the progress back as it was and the day's board on the panel.
#include <ctime>

#include "AppDelegate.h"
#include "daily.h"
#include "host_services.h"
#include "recorder.h"
#include "scores_client.h"

namespace host {

void HostServices::startDaily() {
  engine::Director* d = engine::Director::get();
  engine::SettingsStore& settings = d->settings();
  if (dailyDay_ >= 0 || settings.aside() || !recorder_) return;
  const long long day = daily::dayOf((long long)std::time(nullptr));
  closePanel();
  settings.beginAside(daily::settingsFor(day, settings.getInt("sound_on") != 0));
  recorder_->setDaily(daily::dateOf(day));
  dailyDay_ = day;
  dailyEnded_ = recorder_->ended();
  // The run's screen draws the day's seeds as it is set up; every later run draws its own.
  engine::setRunSeeds(daily::seedsFor(day));
  engine::Ptr<engine::Scene> run = AppDelegate::scene_for("GameScene");
  engine::setRunSeeds(std::nullopt);
  d->resume();
  d->replaceScene(run, 0.3f, engine::Color3B::white());
}

void HostServices::finishDaily() {
  if (dailyDay_ < 0 || !recorder_) return;
  engine::Director* d = engine::Director::get();
  // Over once its recording has ended (the after-game screen set up; the run was handed to the
  // queue by the scores client's ticks during the fade), or, for a run no longer recorded, once
  // another screen than the run's has come in; and no fade is still going.
  engine::Layer* shown = d->getRunningScreen();
  const bool run = shown && shown->screenName() == "GameScene";
  dailyShown_ = dailyShown_ || run;
  const bool ended = recorder_->ended() != dailyEnded_ || (dailyShown_ && !run && shown);
  if (!ended || d->isTransitioning()) return;
  d->settings().endAside();
  dailyDay_ = -1;
  dailyShown_ = false;
  d->replaceScene(AppDelegate::scene_for("Main_page"), 0, engine::Color3B(0, 0, 0));
  if (scores_) {
    scores_->load("daily");
    showScores("daily");
  }
}

}  // namespace host
