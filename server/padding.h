// Recordings padded with what changes nothing: lines the game never writes (a step length given
// again, frames split into many lines) or inputs with no effect (a background while the game is
// already in the background). Such a run is refused before it is stored or replayed.
#pragma once

#include <string>

namespace host {
struct Recording;
}

namespace scores {

/// Consecutive "away" (focus lost) inputs an honest window sends at most: a minimised window
/// loses the focus, is minimised and is hidden, each telling the game.
constexpr int kMaxAwayInARow = 4;

/// Why `recording` holds padding, or "" when it holds none. A recording that does not parse is
/// left to the verifier, which says what is wrong with it.
std::string paddingIn(const std::string& recording);
/// The same for a recording already parsed into `run`.
std::string paddingIn(const std::string& recording, const host::Recording& run);

}  // namespace scores
