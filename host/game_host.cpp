// Setting up and tearing down the game's host-neutral half.
#include "game_host.h"

#include <cstdio>

#include "engine/base/files.h"
#include "host_config.h"
#include "leaderboard.h"
#include "letterbox.h"

namespace host {

using engine::Director;

GameHost::GameHost(const Options& options, Platform& platform) : options_(options), platform_(platform) {
  settingsPath_ = options.settings;
  // A settings file that is a link (to a synced folder, say) is saved where it points; the
  // link stays, and the files beside the settings stay beside the link.
  settings_ = std::make_unique<engine::SettingsStore>(linkedFile(settingsPath_));
  std::string problem;
  loadConfig(options.config.empty() ? defaultConfigPath(settingsPath_) : options.config,
             !options.config.empty(), config_, &problem);
  if (!problem.empty()) told_.push_back(problem);
  HostServices::Setup setup;
  setup.platform = options.headless ? nullptr : &platform_;
  setup.store = options.store;
  setup.leaderboardPath = Leaderboard::pathFor(settingsPath_);
  setup.soldPath = settingsPath_ + ".sold";
  setup.settings = settings_.get();
  setup.stored = [this] { return platform_.stored(); };
  setup.runsFolder = Recorder::folderFor(settingsPath_);
  setup.download = [this](const std::string& name, const std::string& text) { return platform_.downloadFile(name, text); };
  setup.readClipboard = [this](size_t most, Platform::TextDone done) {
    return platform_.readClipboard(most, done);
  };
  setup.pickFile = [this](size_t most, Platform::TextDone done) {
    return platform_.pickTextFile(most, done);
  };
  services_ = std::make_unique<HostServices>(bridge_, setup);
  bridge_.setHost(services_.get());
  // The shared online board, when a server is configured; without one the game keeps its local list.
  const std::string scoresUrl = config_.get("scores_url");
  if (!scoresUrl.empty()) {
    if (isWebAddress(scoresUrl)) {
      scores_ = std::make_unique<ScoresClient>(scoresUrl, fileBesideSettings(settingsPath_, ".scores"), platform_);
      services_->setScores(scores_.get());
    } else {
      std::fprintf(stderr, "kobi: scores_url is not an http or https address; the shared board is off\n");
      told_.push_back("scores_url in the configuration is not an http or https address; the shared board is off");
    }
  }
}

GameHost::~GameHost() {
  // A run being watched gives the player's director back before anything of the game goes.
  if (services_) services_->stopWatching();
  if (services_) services_->setRecorder(nullptr);
  recorder_.reset();  // a run still being played is written first
  session_.reset();
  app_.reset();
  if (services_) services_->setScores(nullptr);
  scores_.reset();
  settings_->flush();
  engine::files::waitForSyncs();  // the leaderboard's and the recordings' syncs are on the disk
  // Overlays and then the scene let go of their textures while the renderer still exists.
  bridge_.setHost(nullptr);
  services_.reset();
  Director::reset();
}

bool GameHost::launch(engine::Graphics& graphics, engine::Audio& audio, engine::RecordingAudio* recording,
                      engine::Size screen) {
  engine::Services s;
  s.graphics = &graphics;
  // The game's sound through a trail of what it asked for, so a watched run's sound can give way to it.
  trail_ = std::make_unique<AudioTrail>(audio);
  s.audio = trail_.get();
  s.settings = settings_.get();
  s.bridge = &bridge_;
  s.config = &config_;
  Director* d = Director::get();
  d->setServices(s);
  d->setWinSize(Letterbox::layoutSize(screen));  // an odd window shape lays out as the nearest good one
  // Before the first screen: a game started on the run's screen records that run too.
  recorder_ = std::make_unique<Recorder>(*settings_, bridge_, Recorder::folderFor(settingsPath_));
  if (scores_) recorder_->setPlayer(scores_->key());  // runs for the shared board carry the player's key
  app_ = std::make_unique<AppDelegate>(options_.start);
  if (!app_->applicationDidFinishLaunching()) {
    std::fprintf(stderr, "kobi: the game could not start\n");
    return false;
  }
  session_ = std::make_unique<Session>(*app_, *services_, *settings_, bridge_, &platform_, recording);
  session_->recorder = recorder_.get();
  services_->setRecorder(recorder_.get());
  if (scores_) scores_->watch(*recorder_, *settings_);
  session_->input.recorder = recorder_.get();
  for (const auto& line : told_) services_->tell(line);
  told_.clear();
  return true;
}

}  // namespace host
