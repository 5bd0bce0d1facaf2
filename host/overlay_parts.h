// What the host's panels (leaderboard, scores, confirm box) are made of: their colours, the unit
// they are sized in, a centred label and the dimmed backdrop with its panel in the middle.
#pragma once

#include <string>

#include "engine/engine.h"

namespace host::overlay {

inline constexpr char kFont[] = "SketchBlock.ttf";
inline const engine::Color4B kBackdrop(0, 0, 0, 170);
inline const engine::Color4B kPanel(38, 44, 70, 240);

/// Panels are laid out for a 768-pixel-high screen and scaled by this.
inline float unit() { return engine::Director::get()->getWinSize().height / 768.0f; }

inline engine::Ptr<engine::Label> label(const std::string& text, float size, engine::Vec2 at,
                                        float anchorX = 0.5f) {
  engine::Ptr<engine::Label> l = engine::Label::create(text, kFont, size);
  l->setAnchorPoint({anchorX, 0.5f});
  l->setPosition(at);
  return l;
}

/// The backdrop over the whole screen and a panel of `box` centred on it.
struct Framed {
  engine::Ptr<engine::Node> node;
  engine::Ptr<engine::ColorLayerNode> panel;
};
inline Framed framedPanel(engine::Size box) {
  const engine::Size win = engine::Director::get()->getWinSize();
  Framed f{engine::Node::create(), engine::ColorLayerNode::create(kPanel, box)};
  f.node->addChild(engine::ColorLayerNode::create(kBackdrop, win), 0);
  f.panel->setPosition((win.width - box.width) / 2, (win.height - box.height) / 2);
  f.node->addChild(f.panel, 1);
  return f;
}

}  // namespace host::overlay
