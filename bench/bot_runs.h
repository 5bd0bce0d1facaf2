// Honest runs for the scores server's corpus: the bot plays one run in-process, as the headless
// host runs the game (no SDL), from starting progress and with inputs drawn from a seed: pauses,
// going to the background and back, the focus lost, continues paid for, purchases in the shop,
// keys and a gamepad's aim and fire. The run's recording and what the game ended it at.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct BotRun {
  bool finished = false;   ///< the run reached its after-game screen within the time allowed
  std::string recording;   ///< the recorder's file of it ("" when none)
  std::string plan;        ///< what the bot was told to do, for messages
  long long distance = 0;  ///< the run's distance as the game ended it
  long long score = -1;    ///< what the game reported (-1: nothing)
  long frames = 0;
};

/// Plays the run drawn from `seed`, for at most `maxSeconds` of game time, with the game's
/// pictures in `resources` and its settings in a file under `folder`; the recording carries
/// `player` (a public key in hex, or "").
BotRun playBotRun(const std::string& resources, const std::string& folder, uint32_t seed, double maxSeconds,
                  const std::string& player);

}  // namespace bench
