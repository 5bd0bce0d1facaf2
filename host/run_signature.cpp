/*
 * Builds the texts a player signs, one value a line, each kind opening with its own fixed line so
 * that a signature for one does not fit another.
 */
#include "run_signature.h"

#include "recording.h"

namespace host {

std::string signedRunText(const std::string& keyHex, const std::string& name, long long distance, long long score,
                          const std::string& recordingSha256Hex, const std::string& segmentsDigestHex) {
  // Six lines without segments; a digest adds a seventh, starting with "segments ".
  return "kobi run 1\n" + keyHex + "\n" + name + "\n" + std::to_string(distance) + "\n" + std::to_string(score) +
         "\n" + recordingSha256Hex + "\n" + (segmentsDigestHex.empty() ? "" : "segments " + segmentsDigestHex + "\n");
}

std::string segmentsDigest(const std::vector<std::string>& segments) {
  // The empty result makes signedRunText leave its segments line out.
  if (segments.empty()) return "";
  std::string lines;
  // Order counts: the same segments swapped give another digest, so another signed text.
  for (const std::string& segment : segments) lines += hashOf(segment) + "\n";
  return hashOf(lines);
}

std::string signedProgressText(const std::string& keyHex, long long at) {
  return "kobi progress 1\n" + keyHex + "\n" + std::to_string(at) + "\n";
}

std::string signedNameText(const std::string& keyHex, const std::string& name, long long at) {
  return "kobi name 1\n" + keyHex + "\n" + name + "\n" + std::to_string(at) + "\n";
}

}  // namespace host
