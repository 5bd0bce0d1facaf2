// Padding in a recording. The game writes each run in one form only (host/recording.cpp's
// writer), so anything longer than that form is padding; among the inputs, a background or
// foreground that does not change which one the game is in, and a long row of focus losses in one frame.
#include "padding.h"

#include "recording.h"

namespace scores {

std::string paddingIn(const std::string& recording) {
  host::Recording run;
  std::string error;
  if (!host::parseRecording(recording, run, error)) return "";
  return paddingIn(recording, run);
}

std::string paddingIn(const std::string& recording, const host::Recording& run) {
  if (host::writeRecording(run) != recording) return "the recording is not in the form the game writes it";
  int background = -1;  // unknown until the first background or foreground
  int away = 0;  // in a row, in one frame
  uint32_t awayFrame = 0;
  for (const auto& e : run.events) {
    using Kind = host::RunEvent::Kind;
    if (e.kind == Kind::Background || e.kind == Kind::Foreground) {
      const int now = e.kind == Kind::Background ? 1 : 0;
      if (background == now)
        return std::string("the recording goes to the ") + (now ? "background" : "foreground") +
               " while already there, at frame " + std::to_string(e.frame);
      background = now;
    }
    away = e.kind != Kind::Away ? 0 : away > 0 && e.frame == awayFrame ? away + 1 : 1;
    awayFrame = e.frame;
    if (away > kMaxAwayInARow)
      return "the recording loses the focus " + std::to_string(away) + " times in a row, at frame " +
             std::to_string(e.frame);
  }
  return "";
}

}  // namespace scores
