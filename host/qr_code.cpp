// The QR encoder: the codewords of the text with their Reed-Solomon blocks, the fixed patterns,
// the zigzag placement and the eight masks scored by the standard's penalty rules.
#include "qr_code.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace host {
namespace {

constexpr int N = QrCode::kSize;
// Version 10, level M: 216 data codewords in four blocks of 43 and one of 44, 26 check
// codewords each (346 codewords in all, no remainder bits).
constexpr int kDataCodewords = 216, kCheckPerBlock = 26;
constexpr int kBlockData[] = {43, 43, 43, 43, 44};
constexpr int kAlignment[] = {6, 28, 50};
constexpr int kLevelM = 0;  // the format's two bits for level M

// GF(256) with x^8 + x^4 + x^3 + x^2 + 1.
uint8_t mul(uint8_t a, uint8_t b) {
  unsigned r = 0;
  for (int i = 7; i >= 0; --i) {
    r = (r << 1) ^ ((r >> 7) * 0x11d);
    r ^= ((b >> i) & 1u) * a;
  }
  return uint8_t(r);
}

// The check codewords of one block: the remainder of data * x^26 by the generator
// (x - 1)(x - alpha)...(x - alpha^25).
std::vector<uint8_t> checkOf(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> gen(kCheckPerBlock, 0);  // monic, highest term left out, highest first
  gen.back() = 1;
  uint8_t root = 1;
  for (int i = 0; i < kCheckPerBlock; ++i) {
    for (size_t j = 0; j < gen.size(); ++j) {
      gen[j] = mul(gen[j], root);
      if (j + 1 < gen.size()) gen[j] ^= gen[j + 1];
    }
    root = mul(root, 2);
  }
  std::vector<uint8_t> rem(kCheckPerBlock, 0);
  for (uint8_t b : data) {
    const uint8_t factor = b ^ rem[0];
    rem.erase(rem.begin());
    rem.push_back(0);
    for (size_t i = 0; i < rem.size(); ++i) rem[i] ^= mul(gen[i], factor);
  }
  return rem;
}

// The codewords in the order they are placed: the data blocks' interleaved, then their checks'.
std::vector<uint8_t> codewords(const std::string& bytes) {
  std::vector<bool> bits;
  auto put = [&](unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  put(0x4, 4);  // byte mode
  put(unsigned(bytes.size()), 16);
  for (unsigned char c : bytes) put(c, 8);
  const size_t capacity = size_t(kDataCodewords) * 8;
  put(0, int(std::min<size_t>(4, capacity - bits.size())));  // terminator
  while (bits.size() % 8) bits.push_back(false);
  std::vector<uint8_t> data;
  for (size_t i = 0; i < bits.size(); i += 8) {
    unsigned b = 0;
    for (size_t k = 0; k < 8; ++k) b = (b << 1) | bits[i + k];
    data.push_back(uint8_t(b));
  }
  for (uint8_t pad = 0xec; data.size() < size_t(kDataCodewords); pad ^= 0xec ^ 0x11) data.push_back(pad);

  std::vector<std::vector<uint8_t>> blocks, checks;
  size_t at = 0;
  for (int n : kBlockData) {
    blocks.emplace_back(data.begin() + long(at), data.begin() + long(at + size_t(n)));
    checks.push_back(checkOf(blocks.back()));
    at += size_t(n);
  }
  std::vector<uint8_t> out;
  for (size_t i = 0; i < 44; ++i)
    for (const auto& b : blocks)
      if (i < b.size()) out.push_back(b[i]);
  for (size_t i = 0; i < size_t(kCheckPerBlock); ++i)
    for (const auto& c : checks) out.push_back(c[i]);
  return out;
}

struct Grid {
  std::array<bool, N * N> dark{}, fixed{};
  void set(int row, int col, bool on) {
    dark[size_t(row * N + col)] = on;
    fixed[size_t(row * N + col)] = true;
  }
  bool at(int row, int col) const { return dark[size_t(row * N + col)]; }
};

void finder(Grid& g, int row, int col) {
  for (int dr = -1; dr <= 7; ++dr)
    for (int dc = -1; dc <= 7; ++dc) {
      const int r = row + dr, c = col + dc;
      if (r < 0 || r >= N || c < 0 || c >= N) continue;
      const int ring = std::max(std::abs(dr - 3), std::abs(dc - 3));  // 0..3 inside, 4 the separator
      g.set(r, c, ring != 2 && ring != 4);
    }
}

// The format's 15 bits (level and mask, BCH-checked), twice: around the top-left finder and
// split beside the other two; and the dark module above the bottom-left one.
void format(Grid& g, int mask) {
  const unsigned data = unsigned(kLevelM << 3 | mask);
  unsigned rem = data;
  for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
  const unsigned bits = (data << 10 | rem) ^ 0x5412;
  auto bit = [&](int i) { return ((bits >> i) & 1) != 0; };
  for (int i = 0; i <= 5; ++i) g.set(i, 8, bit(i));
  g.set(7, 8, bit(6));
  g.set(8, 8, bit(7));
  g.set(8, 7, bit(8));
  for (int i = 9; i < 15; ++i) g.set(8, 14 - i, bit(i));
  for (int i = 0; i < 8; ++i) g.set(8, N - 1 - i, bit(i));
  for (int i = 8; i < 15; ++i) g.set(N - 15 + i, 8, bit(i));
  g.set(N - 8, 8, true);
}

void patterns(Grid& g) {
  for (int i = 0; i < N; ++i) {
    g.set(6, i, i % 2 == 0);
    g.set(i, 6, i % 2 == 0);
  }
  finder(g, 0, 0);
  finder(g, 0, N - 7);
  finder(g, N - 7, 0);
  for (int r : kAlignment)
    for (int c : kAlignment) {
      const bool underFinder = (r < 9 && c < 9) || (r < 9 && c > N - 10) || (r > N - 10 && c < 9);
      if (underFinder) continue;
      for (int dr = -2; dr <= 2; ++dr)
        for (int dc = -2; dc <= 2; ++dc) g.set(r + dr, c + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
    }
  // The version's 18 bits, a 6 by 3 block beside the top-right and the bottom-left finders.
  unsigned rem = QrCode::kVersion;
  for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1f25);
  const unsigned version = unsigned(QrCode::kVersion) << 12 | rem;
  for (int i = 0; i < 18; ++i) {
    const bool on = (version >> i) & 1;
    const int a = N - 11 + i % 3, b = i / 3;
    g.set(b, a, on);
    g.set(a, b, on);
  }
  format(g, 0);  // the format's modules kept from the data; written again with the mask chosen
}

// The codewords' bits in two-column strips from the bottom right, up and down in turn, around
// the fixed modules (the timing column skipped).
void place(Grid& g, const std::vector<uint8_t>& words) {
  size_t i = 0;
  const size_t total = words.size() * 8;
  for (int right = N - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    const bool upward = ((right + 1) & 2) == 0;
    for (int vert = 0; vert < N; ++vert)
      for (int j = 0; j < 2; ++j) {
        const int col = right - j, row = upward ? N - 1 - vert : vert;
        if (g.fixed[size_t(row * N + col)]) continue;
        bool on = false;
        if (i < total) on = (words[i >> 3] >> (7 - (i & 7))) & 1;
        ++i;
        g.dark[size_t(row * N + col)] = on;
      }
  }
}

bool masked(int mask, int r, int c) {
  switch (mask) {
    case 0:
      return (r + c) % 2 == 0;
    case 1:
      return r % 2 == 0;
    case 2:
      return c % 3 == 0;
    case 3:
      return (r + c) % 3 == 0;
    case 4:
      return (r / 2 + c / 3) % 2 == 0;
    case 5:
      return (r * c) % 2 + (r * c) % 3 == 0;
    case 6:
      return ((r * c) % 2 + (r * c) % 3) % 2 == 0;
    default:
      return ((r + c) % 2 + (r * c) % 3) % 2 == 0;
  }
}

void applyMask(Grid& g, int mask) {
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c)
      if (!g.fixed[size_t(r * N + c)] && masked(mask, r, c))
        g.dark[size_t(r * N + c)] = !g.dark[size_t(r * N + c)];
}

// The standard's penalty: runs of five or more alike, 2 by 2 blocks alike, finder-like
// stretches (1:1:3:1:1 with four light modules on one side), and dark far from half.
long penalty(const Grid& g) {
  long score = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int a = 0; a < N; ++a) {
      auto at = [&](int b) { return pass == 0 ? g.at(a, b) : g.at(b, a); };
      int run = 1;
      for (int b = 1; b <= N; ++b) {
        if (b < N && at(b) == at(b - 1)) {
          ++run;
          continue;
        }
        if (run >= 5) score += 3 + (run - 5);
        run = 1;
      }
      // 1011101 with 0000 before or after it (outside the code counts as light).
      auto dark = [&](int b) { return b >= 0 && b < N && at(b); };
      for (int b = -4; b < N; ++b) {
        static const bool kFinder[] = {1, 0, 1, 1, 1, 0, 1};
        bool core = true;
        for (int k = 0; k < 7 && core; ++k) core = dark(b + k) == kFinder[k];
        if (!core) continue;
        bool before = true, after = true;
        for (int k = 1; k <= 4; ++k) {
          before = before && !dark(b - k);
          after = after && !dark(b + 6 + k);
        }
        score += 40 * (int(before) + int(after));
      }
    }
  int darkCount = 0;
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) {
      darkCount += g.at(r, c);
      if (r + 1 < N && c + 1 < N && g.at(r, c) == g.at(r + 1, c) && g.at(r, c) == g.at(r, c + 1) &&
          g.at(r, c) == g.at(r + 1, c + 1))
        score += 3;
    }
  const int total = N * N;
  const int k = (std::abs(darkCount * 20 - total * 10) + total - 1) / total - 1;
  score += 10 * std::max(0, k);
  return score;
}

}  // namespace

QrCode QrCode::encode(const std::string& bytes, int only) {
  QrCode code;
  if (bytes.size() > kMaxBytes) return code;
  Grid base;
  patterns(base);
  place(base, codewords(bytes));
  long best = -1;
  for (int mask = 0; mask < 8; ++mask) {
    if (only >= 0 && mask != only) continue;
    Grid g = base;
    applyMask(g, mask);
    format(g, mask);
    const long score = penalty(g);
    if (best >= 0 && score >= best) continue;
    best = score;
    code.mask_ = mask;
    code.modules_.assign(g.dark.begin(), g.dark.end());
  }
  return code;
}

}  // namespace host
