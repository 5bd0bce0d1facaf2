// The frame step and touch routing of a running game.
#include "session.h"

#include "recorder.h"

namespace host {

void TouchRouter::began(engine::Vec2 p) {
  if (owner_ != Owner::None) ended(p);  // a new finger while one is down: the old touch ends first
  if (services_.touchBegan(p)) {
    owner_ = Owner::Host;
  } else {
    owner_ = Owner::Game;
    engine::Director::get()->touchBegan(p);
  }
}

void TouchRouter::moved(engine::Vec2 p) {
  if (owner_ == Owner::Host)
    services_.touchMoved(p);
  else if (owner_ == Owner::Game)
    engine::Director::get()->touchMoved(p);
}

void TouchRouter::ended(engine::Vec2 p) {
  Owner o = owner_;
  owner_ = Owner::None;
  if (o == Owner::Host)
    services_.touchEnded(p);
  else if (o == Owner::Game)
    engine::Director::get()->touchEnded(p);
}

void Session::frame() {
  services.tick(kFrame);
  input.tick(kFrame);
  if (recorder) recorder->beforeFrame(float(kFrame));
  engine::Director::get()->mainLoop(float(kFrame));
  settings.endFrame();
  if (recorder) recorder->afterFrame();
  showNewNotices();
  ++frames;
}

void Session::background() {
  if (recorder) recorder->background();
  app.applicationDidEnterBackground();
}

void Session::foreground() {
  if (recorder) recorder->foreground();
  app.applicationWillEnterForeground();
}

void Session::showNewNotices() {
  // One notice shows at a time: when both have news, the progress's own is the one left showing.
  constexpr double kSeconds = 6.0;
  const Leaderboard& board = services.leaderboard();
  if (board.noticeCount() != noticesShown.leaderboard) {
    noticesShown.leaderboard = board.noticeCount();
    services.showNotice(board.notice(), kSeconds);
  }
  if (settings.noticeCount() != noticesShown.settings) {
    noticesShown.settings = settings.noticeCount();
    services.showNotice(settings.notice(), kSeconds);
  }
}

}  // namespace host
