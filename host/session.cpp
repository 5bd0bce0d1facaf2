// The frame step and touch routing of a running game.
#include "session.h"

#include "screens/Screen.h"
#include "recorder.h"

namespace host {

bool runPlaying() {
  engine::Director* d = engine::Director::get();
  auto* screen = dynamic_cast<Screen*>(d->getRunningScreen());
  return screen && screen->is_run() && !d->isPaused();
}

void TouchRouter::began(engine::Vec2 p, int id) {
  // A began for a finger still down: its lift was lost, so its old touch ends first.
  auto old = fingers_.find(id);
  if (old != fingers_.end()) {
    const Finger f = old->second;
    fingers_.erase(old);
    if (f.owner == Owner::Host) services_.touchEnded(f.last);
    if (f.owner == Owner::Game) engine::Director::get()->touchLost(id);
  }
  bool hostHeld = false;
  for (const auto& f : fingers_) hostHeld = hostHeld || f.second.owner == Owner::Host;
  if (hostHeld) {
    fingers_[id] = Finger{Owner::Nobody, p};  // a panel answers one finger at a time
  } else if (services_.touchBegan(p)) {
    fingers_[id] = Finger{Owner::Host, p};
  } else {
    fingers_[id] = Finger{Owner::Game, p};
    engine::Director::get()->touchBegan(p, id);
  }
}

void TouchRouter::moved(engine::Vec2 p, int id) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  it->second.last = p;
  if (it->second.owner == Owner::Host)
    services_.touchMoved(p);
  else if (it->second.owner == Owner::Game)
    engine::Director::get()->touchMoved(p, id);
}

void TouchRouter::ended(engine::Vec2 p, int id) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  const Owner o = it->second.owner;
  fingers_.erase(it);
  if (o == Owner::Host)
    services_.touchEnded(p);
  else if (o == Owner::Game)
    engine::Director::get()->touchEnded(p, id);
}

void Session::frame() {
  services.tick(kFrame);
  input.tick(kFrame);
  if (services.watching()) {
    // A watched run takes the screen: the player's game, its recorder and its settings rest.
    services.watchFrame();
    showNewNotices();
    ++frames;
    return;
  }
  if (recorder) recorder->beforeFrame(float(kFrame));
  engine::Director::get()->mainLoop(float(kFrame));
  settings.endFrame();
  if (recorder) recorder->afterFrame();
  showNewNotices();
  ++frames;
}

void Session::background() {
  if (services.watching()) return services.pauseWatching();
  if (recorder) recorder->background();
  services.hideSecrets();  // before the system pictures the screen for its task switcher
  app.applicationDidEnterBackground();
}

void Session::foreground() {
  if (services.watching()) return;  // the viewer stays paused until the player resumes it
  if (recorder) recorder->foreground();
  app.applicationWillEnterForeground();
}

void Session::lostFocus() {
  if (services.watching()) return services.pauseWatching();
  if (recorder) recorder->away();
  app.applicationLostFocus();
}

void Session::showNewNotices() {
  // One notice shows at a time: when both have news, the progress's own is the one left showing.
  constexpr double kSeconds = 6.0;
  const Leaderboard& board = services.leaderboard();
  if (board.noticeCount() != noticesShown.leaderboard) {
    noticesShown.leaderboard = board.noticeCount();
    services.showNotice(board.notice(), kSeconds);
  }
  if (recorder && recorder->noticeCount() != noticesShown.recorder) {
    noticesShown.recorder = recorder->noticeCount();
    services.tell(recorder->notice());
  }
  if (settings.noticeCount() != noticesShown.settings) {
    noticesShown.settings = settings.noticeCount();
    services.showNotice(settings.notice(), kSeconds);
  }
}

}  // namespace host
