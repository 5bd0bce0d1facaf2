// The automation interface: one JSON command a line in, one JSON answer a line out.
#pragma once

#include <jansson.h>

#include <string>

#include "screens/Screen.h"
#include "session.h"

namespace host {

/// Runs automation commands against a session, each by its handler in automation.cpp's table.
/// Bad commands get {"ok":false,"error":...} and never stop the game.
class Automation {
 public:
  explicit Automation(Session& session) : s_(session) {}
  /// Answers one command line (no newline in the answer). Sets `quit` when the run should end.
  std::string handle(const std::string& line, bool& quit);

  /// Longest step one command may ask for, in seconds.
  static constexpr double kMaxStep = 3600;

 private:
  Session& s_;
};

/// The picture a sprite, button or toggle shows now ("" for other nodes).
std::string pictureOf(engine::Node* n);

/// The fields `screen` reports, as a new JSON object.
json_t* screenState(const Screen& screen);

/// Every node under `root` in drawing order as automation objects (kind, tag, z, picture, ...);
/// buttons that take touches carry their `touch` area, a host panel's when `services` is given.
json_t* describeNodes(engine::Node* root, const HostServices* services = nullptr);

}  // namespace host
