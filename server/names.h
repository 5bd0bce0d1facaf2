// Player names as the boards show them: bounded, and free of anything that could hide or
// reorder the text around them.
#pragma once

#include <string>

namespace scores {

constexpr size_t kNameMaxChars = 20;  ///< characters (code points) a name keeps at most

/// The name to store for what a player typed: invalid UTF-8, control characters, bidi
/// overrides and isolates, zero-width and other invisible format characters removed, runs of
/// spaces made one, trimmed, cut to kNameMaxChars characters. "" when nothing is left.
std::string cleanName(const std::string& typed);

}  // namespace scores
