// What a player signs to submit a run to the shared board; the clients and the server both use it.
#pragma once

#include <string>
#include <vector>

namespace host {

/// The exact text a player signs for a run: a fixed first line, the public key, the name as
/// typed, the claimed distance and score and the recording's SHA-256, each ended by a newline.
/// With segments before the run (the chain since the server's last one), one more line: the
/// SHA-256 of their SHA-256s, each ended by a newline, in order (segmentsDigest).
std::string signedRunText(const std::string& keyHex, const std::string& name, long long distance, long long score,
                          const std::string& recordingSha256Hex, const std::string& segmentsDigestHex = "");
/// The segments' line of signedRunText: the SHA-256 of their SHA-256s, each ended by a newline,
/// in order; "" for none.
std::string segmentsDigest(const std::vector<std::string>& segments);

/// The exact text a player signs to change their name on the boards at once: a fixed first
/// line, the public key, the new name as typed and the time it was chosen (seconds since 1970),
/// each ended by a newline. The time keeps an old change from being sent again much later.
std::string signedNameText(const std::string& keyHex, const std::string& name, long long at);
/// The exact text a player signs to read their own proved progress from the server: a fixed
/// first line, the public key and the time asked (seconds since 1970), each ended by a newline.
std::string signedProgressText(const std::string& keyHex, long long at);

}  // namespace host
