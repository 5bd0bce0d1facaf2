// Steps the end-to-end tests share on top of the process driver: the node tree read into plain
// records, and finding a visible button by tag and picture.
#pragma once

#include <string>
#include <vector>

#include "kobi_process.h"

/// One node of the running screen as the automation interface lists it.
struct NodeInfo {
  std::string kind, picture, text;
  int tag = -1;
  double x = 0, y = 0;
  bool visible = false;
};

/// Every node of the running screen, in the order the game lists them.
inline std::vector<NodeInfo> node_list(KobiProcess& kobi) {
  std::vector<NodeInfo> out;
  Json list = kobi.nodes();
  size_t i;
  json_t* n;
  json_array_foreach(list.get(), i, n) {
    NodeInfo info;
    info.kind = KobiProcess::text(n, "kind");
    info.picture = KobiProcess::text(n, "picture");
    info.text = KobiProcess::text(n, "text");
    json_t* tag = json_object_get(n, "tag");
    info.tag = json_is_integer(tag) ? int(json_integer_value(tag)) : -1;
    info.x = KobiProcess::number(n, "x");
    info.y = KobiProcess::number(n, "y");
    info.visible = json_is_true(json_object_get(n, "visible"));
    out.push_back(info);
  }
  return out;
}

/// The first visible button or toggle with `tag` showing `picture` (any picture when empty);
/// a record with tag -1 when there is none.
inline NodeInfo visible_button(KobiProcess& kobi, int tag, const std::string& picture = "") {
  for (const NodeInfo& n : node_list(kobi))
    if (n.visible && (n.kind == "button" || n.kind == "toggle") && n.tag == tag &&
        (picture.empty() || n.picture == picture))
      return n;
  return {};
}

/// Opens the leaderboard panel from the main page (its button, tag 6); false when it is not there.
inline bool open_leaderboard(KobiProcess& kobi) {
  NodeInfo board = visible_button(kobi, 6, "m_6.png");
  if (board.tag != 6) return false;
  kobi.tap(board.x, board.y);
  kobi.step(0.5);
  return true;
}

/// True while the host's leaderboard panel is shown above the game.
inline bool leaderboard_shown(KobiProcess& kobi) {
  Json r = kobi.command(R"({"cmd":"nodes"})");
  size_t i;
  json_t* n;
  json_array_foreach(json_object_get(r.get(), "overlay"), i, n) {
    if (KobiProcess::text(n, "text") == "Best distances") return true;
  }
  return false;
}

/// Taps the overlay button with `text`; false when the overlay has none.
inline bool tap_overlay_button(KobiProcess& kobi, const std::string& text) {
  Json r = kobi.command(R"({"cmd":"nodes"})");
  json_t* list = json_object_get(r.get(), "overlay");
  for (size_t i = 0; i + 1 < json_array_size(list); ++i) {
    json_t* n = json_array_get(list, i);
    // A button is listed just before its box and its label.
    if (KobiProcess::text(n, "kind") != "button") continue;
    for (size_t k = i + 1; k < json_array_size(list) && k <= i + 2; ++k) {
      if (KobiProcess::text(json_array_get(list, k), "text") == text) {
        kobi.tap(KobiProcess::number(n, "x"), KobiProcess::number(n, "y"));
        return true;
      }
    }
  }
  return false;
}

/// Every text the host's overlay shows now.
inline std::vector<std::string> overlay_texts(KobiProcess& kobi) {
  Json r = kobi.command(R"({"cmd":"nodes"})");
  std::vector<std::string> out;
  size_t i;
  json_t* n;
  json_array_foreach(json_object_get(r.get(), "overlay"), i, n) {
    if (!KobiProcess::text(n, "text").empty()) out.push_back(KobiProcess::text(n, "text"));
  }
  return out;
}

/// Plays the run on screen from its shop (closed by its button, tag 6) to the after-game screen,
/// the game's own play without a finger; the distance it ended at, or -1.
inline long long play_run(KobiProcess& kobi) {
  kobi.step(1.2);  // the shop opens
  NodeInfo close = visible_button(kobi, 6);
  if (close.tag != 6) return -1;
  kobi.tap(close.x, close.y);
  for (int i = 0; i < 600 && kobi.screen() != "AfterGameScreen"; ++i) kobi.step(1);
  return kobi.screen() == "AfterGameScreen" ? kobi.setting("distance") : -1;
}
