// A build without the game's replayer verifies nothing: runs wait in the queue for a verifier
// that has one.
#include "verifier.h"

namespace scores {

std::unique_ptr<Replayer> gameReplayer(const std::string&, ReplayBudget) { return nullptr; }

}  // namespace scores
