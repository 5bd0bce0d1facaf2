// How the viewer's controls look: a strip along the foot of the screen with the way back, pause
// and resume, the three speeds, and a bar of how far along the run is with its distance and
// time. Finger-sized on a touch screen; laid out in the watched run's own screen.
#include <algorithm>
#include <cstdio>

#include "host_services.h"
#include "overlay_parts.h"

namespace host {

using engine::Director;

namespace {

const engine::Color4B kStrip(20, 14, 24, 190);
const engine::Color4B kTrack(255, 255, 255, 60);
const engine::Color4B kFill(250, 190, 60, 255);

std::string clock(double seconds) {
  const long long s = (long long)(seconds + 1e-6);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

}  // namespace

void HostServices::showWatchControls() {
  if (!viewer_) return;
  const engine::Size win = Director::get()->getWinSize();
  const float u = overlay::unit(), touch = Director::get()->getMinimumTouchSize();
  const float h = std::max(touch, 70 * u), gap = std::max(4.0f, 8 * u), pad = std::max(6.0f, 12 * u);
  const float stripH = h + 2 * pad;
  engine::Ptr<engine::Node> node = engine::Node::create();
  node->addChild(engine::ColorLayerNode::create(kStrip, {win.width, stripH}), 0);
  buttons_.clear();
  held_ = nullptr;
  float x = pad;
  auto add = [&](const std::string& text, float w, overlay::Look look, std::function<void()> run) {
    auto b = OverlayButton::create(text, engine::Size(w, h), 30 * u, [run](engine::MenuItem*) { run(); }, look);
    b->setPosition(x + w / 2, pad + h / 2);
    node->addChild(b, 2);
    buttons_.push_back(b);
    x += w + gap;
  };
  const float wide = std::max(h * 1.9f, 150 * u), narrow = std::max(h, 84 * u);
  add("Back", wide, overlay::Look::Stop, [this] { stopWatching(); });
  if (!viewer_->over())
    add(viewer_->paused() ? "Resume" : "Pause", wide, overlay::Look::Go, [this] { toggleWatchPause(); });
  for (int speed : {1, 2, 4})
    add(std::to_string(speed) + "x", narrow, viewer_->speed() == speed ? overlay::Look::TabOn : overlay::Look::Tab,
        [this, speed] { setWatchSpeed(speed); });

  // The bar fills the rest of the strip: how far along, the distance above it, the time beside.
  const float barX = x + gap, barW = std::max(40 * u, win.width - pad - barX), barH = std::max(8.0f, 14 * u);
  const float barY = pad + h * 0.28f;
  auto track = engine::ColorLayerNode::create(kTrack, {barW, barH});
  track->setPosition(barX, barY - barH / 2);
  node->addChild(track, 1);
  auto fill = engine::ColorLayerNode::create(kFill, {barW, barH});
  fill->setPosition(barX, barY - barH / 2);
  fill->setScaleX(0);
  node->addChild(fill, 1);
  const float size = std::min(30 * u, h * 0.42f);
  auto distance = overlay::label("", size, {barX, pad + h * 0.72f}, 0.0f, overlay::kWhite, std::max(1.0f, size * 0.07f));
  auto time = overlay::label("", size * 0.8f, {barX + barW, pad + h * 0.72f}, 1.0f, overlay::kWhite);
  node->addChild(distance, 2);
  node->addChild(time, 2);
  watchShown_ = {};
  watchShown_.fill = fill;
  watchShown_.distance = distance;
  watchShown_.time = time;
  watchShown_.barWidth = barW;
  watchShown_.shownOver = viewer_->over();

  if (panelNode_) panelNode_->removeFromParent();
  panelNode_ = node;
  panel_ = Panel::Watch;
  refreshOverlay();
  root_->addChild(node, 0);
  updateWatchControls();
}

void HostServices::updateWatchControls() {
  if (!viewer_ || !watchShown_.fill) return;
  const double done = viewer_->frames() ? double(viewer_->frameAt()) / double(viewer_->frames()) : 1.0;
  watchShown_.fill->setScaleX(float(viewer_->over() ? 1.0 : std::min(1.0, done)));
  // The labels' pictures are made again only when what they say changes.
  const int metres = viewer_->distance();
  if (viewer_->over() && !watchShown_.shownOver) return showWatchControls();  // no pause once it is over
  if (metres != watchShown_.shownDistance) {
    watchShown_.shownDistance = metres;
    const std::string said = std::to_string(metres) + " m";
    // A recording that stops fitting the game (it cannot, from the same version) says so.
    const std::string end = viewer_->error().empty() ? "The end: " : "Stopped at ";
    watchShown_.distance->setString(viewer_->over() ? end + said : said);
    overlay::fit(watchShown_.distance.get(), watchShown_.barWidth * 0.6f);
  }
  const long long second = (long long)(double(viewer_->frameAt()) / 60.0);
  if (second != watchShown_.shownSecond) {
    watchShown_.shownSecond = second;
    watchShown_.time->setString(clock(double(second)) + " / " + clock(double(viewer_->frames()) / 60.0));
    overlay::fit(watchShown_.time.get(), watchShown_.barWidth * 0.38f);
  }
}

}  // namespace host
