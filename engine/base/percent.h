// Percent-escaping for the line-based text files (settings, recorded runs): the bytes a format
// cannot hold raw become %XX, and a reader refuses a raw byte its writer would have escaped.
#pragma once

#include <string>

namespace engine {

/// The value of a hexadecimal digit (either case), or -1.
int hexDigit(char c);

/// Which bytes a format escapes.
using EscapedByte = bool (*)(unsigned char c);

std::string percentEncode(const std::string& in, EscapedByte escaped);
/// False for a cut or malformed %XX, or a raw byte that `escaped` says the writer never leaves.
bool percentDecode(const std::string& in, std::string& out, EscapedByte escaped);

}  // namespace engine
