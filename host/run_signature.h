// What a player signs to submit a run to the shared board; the clients and the server both use it.
#pragma once

#include <string>

namespace host {

/// The exact text a player signs for a run: a fixed first line, the public key, the name as
/// typed, the claimed distance and score and the recording's SHA-256, each ended by a newline.
std::string signedRunText(const std::string& keyHex, const std::string& name, long long distance, long long score,
                          const std::string& recordingSha256Hex);

}  // namespace host
