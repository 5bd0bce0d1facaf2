// A 60-bit Feistel network with SipHash (libsodium's shorthash) as its round function; the
// value 0 is walked past so that every public id is positive.
#include "run_ids.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace scores {
namespace {

constexpr int kRounds = 6;
// Two halves of 30 bits make the 60 bits of RunIds::kLimit; the two must change together.
constexpr unsigned kHalfBits = 30;
constexpr unsigned long long kHalfMask = (1ULL << kHalfBits) - 1;

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Read as unsigned char: a negative char would index outside `digits`. The byte 0x3a gives "3a".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

RunIds::RunIds(std::string key) : key_(std::move(key)) {
  if (key_.size() != kKeyBytes) {
    key_.assign(kKeyBytes, '\0');
    randombytes_buf(key_.data(), kKeyBytes);
  }
}

std::optional<std::string> RunIds::loadKey(const std::string& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    std::string key(kKeyBytes, '\0');
    randombytes_buf(key.data(), kKeyBytes);
    // O_EXCL lets one process alone create the file; another that started with it gets EEXIST and
    // goes on to read the key there.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const std::string text = hex(key) + "\n";
    bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    // Kept before close(), which may overwrite errno.
    int why = errno;
    if (fd >= 0) close(fd);
    if (written) return key;
    if (why != EEXIST) {
      error = "cannot make the run id key " + file + ": " + std::strerror(why);
      return std::nullopt;
    }
    in.open(file);  // another server made it just now
  }
  std::string text;
  in >> text;
  std::string key(kKeyBytes, '\0');
  size_t used = 0;
  if (text.size() != kKeyBytes * 2 ||
      sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes, text.data(), text.size(),
                     nullptr, &used, nullptr) != 0 ||
      used != kKeyBytes) {
    error = "the run id key " + file + " is not 32 hex digits";
    return std::nullopt;
  }
  return key;
}

// Forward, a round turns (left, right) into (right, left ^ f(right)). The inverse finds the old
// right in `left`, computes the same f from it and takes the rounds from 5 down to 0. Changing the
// rounds, the key or the byte order changes every public id.
unsigned long long RunIds::permute(unsigned long long x, bool inverse) const {
  unsigned long long left = x >> kHalfBits, right = x & kHalfMask;
  for (int i = 0; i < kRounds; ++i) {
    int round = inverse ? kRounds - 1 - i : i;
    // The round number makes each round's function differ under the one key.
    unsigned char in[5] = {static_cast<unsigned char>(round)};
    unsigned long long half = inverse ? left : right;
    // Low byte first by shifts, so that the ids are the same on any machine.
    for (int b = 0; b < 4; ++b) in[1 + b] = static_cast<unsigned char>(half >> (8 * b));
    unsigned char out[crypto_shorthash_BYTES];
    crypto_shorthash(out, in, sizeof in, reinterpret_cast<const unsigned char*>(key_.data()));
    unsigned long long f = 0;
    for (int b = 0; b < 4; ++b) f |= static_cast<unsigned long long>(out[b]) << (8 * b);
    // Cut to 30 bits, or the result could pass kLimit.
    f &= kHalfMask;
    if (inverse) {
      unsigned long long l = right ^ f;
      right = left;
      left = l;
    } else {
      unsigned long long r = left ^ f;
      left = right;
      right = r;
    }
  }
  return (left << kHalfBits) | right;
}

long long RunIds::publicId(long long internal) const {
  // A larger id would spill over its 30-bit left half.
  if (internal <= 0 || internal >= kLimit) return 0;
  unsigned long long p = permute(static_cast<unsigned long long>(internal), false);
  while (p == 0) p = permute(p, false);  // 0 is no id: walk on (the cycle comes back to `internal` past it)
  return static_cast<long long>(p);
}

// A number in range always gives some id, whether or not such a run exists. If internal 5 permutes
// to 0 and 0 to 9, publicId(5) is 9; here 9 goes back to 0, then to 5.
std::optional<long long> RunIds::internalId(long long publicId) const {
  if (publicId <= 0 || publicId >= kLimit) return std::nullopt;
  unsigned long long i = permute(static_cast<unsigned long long>(publicId), true);
  while (i == 0) i = permute(i, true);
  return static_cast<long long>(i);
}

}  // namespace scores
