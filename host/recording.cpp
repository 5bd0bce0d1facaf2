// The recorded run's file form: a header (version, seeds, screen, how the run came in, the
// settings), then one line per input or run of frames, then a closing count line so that a
// cut-off file is told from a whole one.
//
//   kobi-run 3
//   version 1.0.0+3f2a...
//   player 3b6a27bc...    the player's public key (64 hex digits), or "none"
//   seeds 1703462400 2871532914
//   screen 1024 768
//   fade 0.300000012 255 255 255
//   paused 0
//   shown GameScene       the screen it plays
//   previous 9c1f...      the segment before it (SHA-256 of its bytes), or "none"
//   random 0123456789abcdef  the system random source as it began
//   daily 2027-01-04      only in the day's challenge run: its date
//   settings 2
//   coins 500
//   sound_on 1
//   play
//   s 0.0166666675        every following frame is this long
//   f 48                  48 frames
//   t b 512 300           touch began / moved / ended (b m e) at x y
//   t d 3 -20             touch moved by 3/8 and -20/8 pixel from where the last touch was
//   t m 10 20 2           the same for finger 2 (no number: the first finger)
//   a m 700 420           the pad's aim (and "a d", as "t d")
//   p 6 cross_red.png back  a key or pad pressed the button of tag 6 with that picture, there
//                         for that (the last word only for a button with a role)
//   r {"calling_method_name":...}   a bridge reply
//   bg / fg               background, foreground
//   h 0123456789abcdef    state hash after each second, as played
//   end 3600 41 60        frames, inputs, hashes
//
// Texts (keys, names, replies) are %XX-escaped for bytes up to space, '%' and 0x7f.
#include "recording.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/percent.h"
#include "game_fingerprint.h"

namespace host {

namespace {

// Turns a recording into lines of text and reads such text back, so the writer and the reader must
// change together. Writing walks frames and inputs side by side, breaking a run of frames wherever
// an input falls. Reading goes through the header, then the body, and gives up at the first line
// that does not fit, leaving its reason and line number in the error. Both directions keep the
// last touch and aim points in step, because moves are stored as differences. The reader also
// passes its inputs through the input limits in file order, at the game time added up from the
// frames before them.
const char kMagic[] = "kobi-run";
constexpr int kFormat = kRecordingFormat;
// The reader takes formats from this one up to kFormat, both included; the writer produces kFormat
// alone.
constexpr int kOldestFormat = kOldestRecordingFormat;

// These bytes would break the line form: a space parts fields, a line end parts lines and '%'
// opens an escape. Bytes from 0x80 up pass as they are, so UTF-8 text stays readable.
bool escaped(unsigned char c) { return c <= 0x20 || c == '%' || c == 0x7f; }

std::string escape(const std::string& in) { return engine::percentEncode(in, escaped); }
bool unescape(const std::string& in, std::string& out) { return engine::percentDecode(in, out, escaped); }

std::string real(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));  // nine digits bring a float back exactly
  return buf;
}

const char* phaseLetter(RunEvent::Phase p) {
  switch (p) {
    case RunEvent::Phase::Began: return "b";
    case RunEvent::Phase::Moved: return "m";
    default: return "e";
  }
}

// A point of a touch or the aim in eighths of a pixel, when it is exactly that (the director
// hands the game touches at 1/8 pixel), so that a move is written as a short step.
struct Point {
  // x and y count only while this is true: when just one coordinate is in eighths, x may already
  // be filled in.
  bool exact = false;
  int32_t x = 0, y = 0;
};
// Eighths up to this size stay below 2^24, so a float holds them exactly, and the difference of
// two of them fits an int32_t.
constexpr double kMaxEighths = 8e6;  // 1e6 pixels

// Gives `v` in eighths when that is a whole number in range: 512.125 becomes 4097, while 0.1 is
// refused. The range test is written as a negated "<=" so that NaN, which fails every comparison,
// is refused before the cast to an integer.
bool eighths(float v, int32_t& out) {
  const double d = double(v) * 8;
  if (!(std::fabs(d) <= kMaxEighths) || d != std::floor(d)) return false;
  out = int32_t(d);
  return true;
}

Point pointOf(float x, float y) {
  Point p;
  p.exact = eighths(x, p.x) && eighths(y, p.y);
  return p;
}

// The last point of the touch and of the aim, writing or reading.
struct Points {
  // One touch point serves all fingers, so a move of finger 2 is measured from the last touch of
  // whichever finger. Writer and reader must both replace it after every touch line, began and
  // ended ones included, or later steps would land elsewhere.
  Point touch, aim;
  Point& of(RunEvent::Kind k) { return k == RunEvent::Kind::Touch ? touch : aim; }
};

// Appends the line of one input and moves `last` on to it. Events must come in the order they will
// be read, since a "d" step has meaning only against the point just before it.
void writeEvent(const RunEvent& e, Points& last, std::string& out) {
  switch (e.kind) {
    case RunEvent::Kind::Touch:
    case RunEvent::Kind::Aim: {
      out += e.kind == RunEvent::Kind::Touch ? "t " : "a ";
      Point& before = last.of(e.kind);
      const Point now = pointOf(e.x, e.y);
      // A short step needs both points in whole eighths. From 512 300 to 512.375 297.5 the eighths
      // go from 4096 2400 to 4099 2380, written "d 3 -20"; any other move is written with its full
      // coordinates.
      if (e.phase == RunEvent::Phase::Moved && before.exact && now.exact)
        out += "d " + std::to_string(now.x - before.x) + ' ' + std::to_string(now.y - before.y);
      else
        out += std::string(phaseLetter(e.phase)) + ' ' + real(e.x) + ' ' + real(e.y);
      // Finger 0 is left out; the reader takes a missing number as finger 0.
      if (e.kind == RunEvent::Kind::Touch && e.finger != 0) out += ' ' + std::to_string(e.finger);
      out += '\n';
      // Stored even when `now` is not exact, so that the next move falls back to full coordinates
      // instead of stepping from an older point.
      before = now;
      return;
    }
    case RunEvent::Kind::Press:
      out += "p " + std::to_string(e.tag) + ' ' + escape(e.text);
      if (!e.role.empty()) out += ' ' + escape(e.role);
      out += '\n';
      return;
    case RunEvent::Kind::Reply: out += "r " + escape(e.text) + '\n'; return;
    case RunEvent::Kind::Background: out += "bg\n"; return;
    case RunEvent::Kind::Foreground: out += "fg\n"; return;
    case RunEvent::Kind::Away: out += "away\n"; return;
  }
}

// ---- Reading ---------------------------------------------------------------------------------

// Splits a line at single spaces (no empty fields).
bool fields(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  size_t start = 0;
  while (true) {
    const size_t space = line.find(' ', start);
    const std::string f = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
    // Two spaces together, a space at either end and an empty line all give an empty field, and so
    // refuse the line.
    if (f.empty()) return false;
    out.push_back(f);
    if (space == std::string::npos) return true;
    start = space + 1;
  }
}

// Reads a plain decimal number from 0 to `max`. Signs, spaces and leading zeros are refused, so a
// value has one spelling. `max` must be at least 9, or `max - d` below could wrap.
bool unsignedNumber(const std::string& s, uint64_t max, uint64_t& out) {
  if (s.empty() || s.size() > 20 || (s.size() > 1 && s[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const uint64_t d = uint64_t(c - '0');
    // Tests before multiplying, so v cannot overflow. With max 255 and v 25, a next digit 5 gives
    // (255 - 5) / 10 = 25 and passes; a 6 gives 24 and is refused.
    if (v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

bool signedInt(const std::string& s, int& out) {
  const bool negative = !s.empty() && s[0] == '-';
  uint64_t v = 0;
  if (!unsignedNumber(negative ? s.substr(1) : s, negative ? 2147483648ull : 2147483647ull, v)) return false;
  if (negative && v == 0) return false;  // no "-0"
  // Negated in 64 bits because 2147483648, the size of the lowest int, does not itself fit an int.
  out = negative ? int(-int64_t(v)) : int(v);
  return true;
}

bool realNumber(const std::string& s, float lo, float hi, float& out) {
  if (s.empty() || s.size() > 24) return false;
  // strtof alone would also take leading blanks, "inf", "nan" and hexadecimal floats; this leaves
  // decimal notation only.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  // The end pointer must reach the last character, which refuses texts such as "1-2" that strtof
  // reads in part. Both bounds are allowed values.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Reads exactly 16 lower-case digits, the form "%016llx" writes: "00000000000000ff" is 255. `out`
// is left alone on failure.
bool hex64(const std::string& s, uint64_t& out) {
  if (s.size() != 16) return false;
  uint64_t v = 0;
  for (char c : s) {
    const int d = engine::hexDigit(c);
    if (d < 0 || (c >= 'A' && c <= 'F')) return false;
    v = (v << 4) | uint64_t(d);
  }
  out = v;
  return true;
}

// Reads one recording, once: the position, line count, limits and last points start fresh with the
// object and are not reset by run(). It holds references to the bytes and the result, so both must
// outlive it.
class Parser {
 public:
  Parser(const std::string& bytes, Recording& out) : bytes_(bytes), r_(out) {}

  // The checks before header() read no line, so their errors carry no line number. On failure the
  // recording may be partly filled and must not be used.
  bool run(std::string& error) {
    if (bytes_.size() > Recording::kMaxBytes) return fail("larger than " + std::to_string(Recording::kMaxBytes) + " bytes", error);
    if (bytes_.empty()) return fail("empty", error);
    // sizeof counts the closing zero of kMagic, which makes it 9: the length of "kobi-run" with
    // the space after it.
    if (bytes_.compare(0, sizeof kMagic, std::string(kMagic) + ' ') != 0)
      return fail("not a recorded run of this game", error);
    if (bytes_.back() != '\n') return fail("cut off (no line end at the end)", error);
    if (!header()) return fail(problem_, error);
    if (!body()) return fail(problem_, error);
    return true;
  }

 private:
  bool fail(const std::string& why, std::string& error) {
    error = line_ ? "line " + std::to_string(line_) + ": " + why : why;
    return false;
  }
  // Keeps the reason and returns false, so a nested reader can pass the failure up until run()
  // adds the line number.
  bool bad(const std::string& why) {
    problem_ = why;
    return false;
  }
  // The next line, without its end; false at the end of the bytes.
  bool next(std::string& out) {
    if (pos_ >= bytes_.size()) return false;
    size_t end = bytes_.find('\n', pos_);
    if (end == std::string::npos) end = bytes_.size();
    out.assign(bytes_, pos_, end - pos_);
    // Steps over the line end. As run() has asked for one at the very end, pos_ equals the size
    // after the last line, which the test for bytes after "end" relies on.
    pos_ = end + 1;
    ++line_;
    return true;
  }
  // Reads the next line into f_ and checks its key and its number of values. `count` leaves out
  // the key itself, so the values are f_[1] to f_[count].
  bool expect(const char* key, size_t count) {
    std::string line;
    if (!next(line)) return bad(std::string("cut off before \"") + key + "\"");
    if (!fields(line, f_) || f_[0] != key || f_.size() != count + 1)
      return bad(std::string("expected \"") + key + "\" with " + std::to_string(count) + " values");
    return true;
  }

  bool header() {
    std::string line;
    // The result can be ignored: run() has already refused empty bytes, so there is a first line.
    next(line);
    if (!fields(line, f_) || f_.size() != 2 || f_[0] != kMagic) return bad("not a recorded run of this game");
    uint64_t format = 0;
    if (!unsignedNumber(f_[1], 1000000, format)) return bad("not a recorded run of this game");
    if (format < uint64_t(kOldestFormat) || format > uint64_t(kFormat))
      return bad("recording format " + f_[1] + " is not one this build reads (" + std::to_string(kOldestFormat) +
                 " to " + std::to_string(kFormat) + ")");
    format_ = int(format);
    if (!expect("version", 1)) return false;
    if (f_[1].size() > 100) return bad("version too long");
    for (char c : f_[1])
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-' && c != '_')
        return bad("a version is letters, digits and . + - _");
    r_.version = f_[1];
    if (!expect("player", 1)) return false;
    if (f_[1] == "none") {
      r_.player.clear();
    } else {
      uint64_t part = 0;
      // The key is checked in four slices of 16 digits and the numbers are thrown away; only the
      // form matters. The length is tested before substr, which would throw on a start past the
      // end.
      for (size_t i = 0; i < 64; i += 16)
        if (f_[1].size() != 64 || !hex64(f_[1].substr(i, 16), part))
          return bad("the player is a key of 64 lower-case hex digits, or none");
      r_.player = f_[1];
    }
    uint64_t a = 0, b = 0;
    // expect() sets problem_ when the line itself is wrong. If problem_ is still empty here, the
    // line had the right shape and one of its values was refused. The same pattern serves the
    // header lines below.
    if (!expect("seeds", 2) || !unsignedNumber(f_[1], 0xFFFFFFFFu, a) || !unsignedNumber(f_[2], 0xFFFFFFFFu, b))
      return bad(problem_.empty() ? "seeds must be two 32-bit numbers" : problem_);
    r_.runSeed = uint32_t(a);
    r_.systemSeed = uint32_t(b);
    if (!expect("screen", 2) || !realNumber(f_[1], 1, 16384, r_.width) || !realNumber(f_[2], 1, 16384, r_.height))
      return bad(problem_.empty() ? "screen must be a width and a height from 1 to 16384" : problem_);
    if (!expect("fade", 4)) return false;
    if (!realNumber(f_[1], 0, 60, r_.fade)) return bad("fade must be 0 to 60 seconds");
    for (int i = 0; i < 3; ++i) {
      uint64_t c = 0;
      if (!unsignedNumber(f_[2 + i], 255, c)) return bad("fade colour must be three numbers 0 to 255");
      r_.fadeColor[i] = uint8_t(c);
    }
    if (!expect("paused", 1) || (f_[1] != "0" && f_[1] != "1"))
      return bad(problem_.empty() ? "paused must be 0 or 1" : problem_);
    r_.paused = f_[1] == "1";
    // Formats before 3 have no lines for these fields, so they get fixed values first: such a
    // recording is of GameScene, with no segment before it and no random state. chain() then
    // overwrites them for newer formats.
    r_.shown = "GameScene";
    r_.previous.clear();
    r_.random = 0;
    r_.hasRandom = false;
    r_.daily.clear();
    if (format_ >= 3 && !chain()) return false;
    uint64_t n = 0;
    if (!expect("settings", 1) || !unsignedNumber(f_[1], Recording::kMaxSettings, n))
      return bad(problem_.empty() ? "settings needs a count up to " + std::to_string(Recording::kMaxSettings) : problem_);
    r_.settings.clear();
    // Exactly n lines are taken as settings. A count that is too low makes the "play" test below
    // meet a setting, and one that is too high reads "play" as a setting; both are refused.
    for (uint64_t i = 0; i < n; ++i) {
      if (!next(line)) return bad("cut off in the settings");
      std::string key;
      int value = 0;
      if (!fields(line, f_) || f_.size() != 2 || !unescape(f_[0], key) || key.empty() ||
          key.size() > Recording::kMaxText || !signedInt(f_[1], value))
        return bad("a setting must be a key and a 32-bit number");
      // emplace does not replace an existing key, so a repeated setting is refused instead of one
      // value silently winning.
      if (!r_.settings.emplace(key, value).second) return bad("setting \"" + f_[0] + "\" given twice");
    }
    if (!next(line) || line != "play") return bad("expected \"play\" after the settings");
    return true;
  }

  // Reads the header lines that format 3 added, in the order writeRecording puts them; it must run
  // between "paused" and "settings".
  bool chain() {
    if (!expect("shown", 1)) return false;
    if (f_[1].size() > 40) return bad("a screen's name is at most 40 letters");
    for (char c : f_[1])
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return bad("a screen's name is letters, digits and _");
    r_.shown = f_[1];
    if (!expect("previous", 1)) return false;
    if (f_[1] != "none") {
      uint64_t part = 0;
      for (size_t i = 0; i < 64; i += 16)
        if (f_[1].size() != 64 || !hex64(f_[1].substr(i, 16), part))
          return bad("the previous segment is a hash of 64 lower-case hex digits, or none");
      r_.previous = f_[1];
    }
    if (!expect("random", 1) || !hex64(f_[1], r_.random))
      return bad(problem_.empty() ? "the random state is 16 lower-case hex digits" : problem_);
    r_.hasRandom = true;
    r_.daily.clear();
    // Only the daily challenge's run names its day; the settings follow otherwise.
    if (bytes_.compare(pos_, 6, "daily ") == 0) {
      if (!expect("daily", 1)) return false;
      const std::string& d = f_[1];
      // The length is tested first, so that the fourth and seventh positions exist when they are
      // looked at.
      bool form = d.size() == 10 && d[4] == '-' && d[7] == '-';
      for (size_t i = 0; form && i < d.size(); ++i) form = i == 4 || i == 7 || std::isdigit(static_cast<unsigned char>(d[i]));
      if (!form) return bad("the daily run's date is YYYY-MM-DD");
      r_.daily = d;
    }
    return true;
  }

  // Reads the lines after "play" up to "end". Success comes only through a matching "end" line;
  // running out of lines means the recording was cut off.
  bool body() {
    std::string line;
    // Negative means no "s" line has been read yet. Once set, the length holds for later "f" lines
    // until another "s" changes it.
    float step = -1;
    uint64_t frames = 0;
    r_.steps.clear();
    r_.events.clear();
    r_.hashes.clear();
    while (next(line)) {
      if (!fields(line, f_)) return bad("malformed line");
      const std::string& k = f_[0];
      if (k == "end") {
        uint64_t nf = 0, ne = 0, nh = 0;
        if (f_.size() != 4 || !unsignedNumber(f_[1], Recording::kMaxFrames, nf) ||
            !unsignedNumber(f_[2], Recording::kMaxEvents, ne) || !unsignedNumber(f_[3], Recording::kMaxFrames, nh))
          return bad("\"end\" needs the counts of frames, inputs and hashes");
        // Whole lines lost from the middle would still parse, so the three counts are what reveals
        // them.
        if (nf != r_.steps.size() || ne != r_.events.size() || nh != r_.hashes.size())
          return bad("the counts at the end do not match the recording (damaged)");
        if (pos_ != bytes_.size()) return bad("something follows \"end\"");
        return true;
      }
      if (k == "s") {
        if (f_.size() != 2 || !realNumber(f_[1], 0, Recording::kMaxStep, step))
          return bad("a step must be 0 to " + real(Recording::kMaxStep) + " seconds");
        continue;
      }
      if (k == "f") {
        uint64_t n = 0;
        if (f_.size() != 2 || !unsignedNumber(f_[1], Recording::kMaxFrames, n) || n == 0)
          return bad("frames need a count");
        if (step < 0) return bad("frames before any step length");
        // Tested before the insert below, so a few short lines cannot make the list of steps grow
        // past the limit.
        if (frames + n > Recording::kMaxFrames)
          return bad("longer than " + std::to_string(Recording::kMaxFrames) + " frames");
        frames += n;
        r_.steps.insert(r_.steps.end(), size_t(n), step);
        // Multiplying by n could round differently from n additions, and an input at the very edge
        // of a limit might then be judged differently here than while recording.
        for (uint64_t i = 0; i < n; ++i) seconds_ += double(step);  // as the recorder adds them

        continue;
      }
      if (k == "h") {
        uint64_t h = 0;
        if (f_.size() != 2 || !hex64(f_[1], h)) return bad("a hash is 16 lower-case hex digits");
        if (r_.hashes.size() >= Recording::kMaxFrames) return bad("too many hashes");
        r_.hashes.push_back(h);
        continue;
      }
      RunEvent e;
      // An input belongs to the frame that follows it: after "f 48" the next input gets frame 48,
      // counted from 0, and seconds_ is the game time at which that frame starts.
      e.frame = uint32_t(frames);
      if (!event(e)) return false;
      if (r_.events.size() >= Recording::kMaxEvents)
        return bad("more than " + std::to_string(Recording::kMaxEvents) + " inputs");
      std::string why;
      if (!limits_.admit(e, seconds_, why)) return bad(why);
      r_.events.push_back(std::move(e));
    }
    return bad("cut off (no \"end\" line)");
  }

  // Fills `e` from the line already split into f_; the caller has set its frame. It also moves the
  // last touch or aim point on, so it must be called once for each input line, in order.
  bool event(RunEvent& e) {
    const std::string& k = f_[0];
    if (k == "t" || k == "a") {
      e.kind = k == "t" ? RunEvent::Kind::Touch : RunEvent::Kind::Aim;
      // A touch may name its finger after x y (none: finger 0).
      if (f_.size() != 4 && !(k == "t" && f_.size() == 5)) return bad("a touch needs a phase and x y");
      if (f_.size() == 5 && (!signedInt(f_[4], e.finger) || e.finger < 0 || e.finger > 1000000))
        return bad("a touch's finger must be a whole number from 0 to 1000000");
      Point& before = points_.of(e.kind);
      if (f_[1] == "d") {
        int dx = 0, dy = 0;
        if (!before.exact) return bad("a touch's step needs a touch before it at 1/8 pixel");
        if (!signedInt(f_[2], dx) || !signedInt(f_[3], dy)) return bad("a touch's step must be two whole numbers");
        // Added as doubles, because a step may be any 32-bit number and the sum could overflow an
        // int before the range test.
        const double x = double(before.x) + dx, y = double(before.y) + dy;
        if (std::fabs(x) > kMaxEighths || std::fabs(y) > kMaxEighths) return bad("a touch's x and y must be numbers");
        e.phase = RunEvent::Phase::Moved;
        // The range test keeps x within 8e6 eighths, which a float holds exactly, and dividing by
        // 8 loses nothing. From 4096 a step of 3 gives 4099, which is 512.375.
        e.x = float(x) / 8;
        e.y = float(y) / 8;
        before = pointOf(e.x, e.y);
        return true;
      }
      if (f_[1] == "b")
        e.phase = RunEvent::Phase::Began;
      else if (f_[1] == "m")
        e.phase = RunEvent::Phase::Moved;
      else if (f_[1] == "e")
        e.phase = RunEvent::Phase::Ended;
      else
        return bad("a touch's phase is b, m or e");
      if (!realNumber(f_[2], -1e6f, 1e6f, e.x) || !realNumber(f_[3], -1e6f, 1e6f, e.y))
        return bad("a touch's x and y must be numbers");
      // A full coordinate that is not in eighths makes `before` inexact, and a "d" line straight
      // after it is then refused.
      before = pointOf(e.x, e.y);
      return true;
    }
    if (k == "p") {
      e.kind = RunEvent::Kind::Press;
      if ((f_.size() != 3 && f_.size() != 4) || !signedInt(f_[1], e.tag) || !unescape(f_[2], e.text) ||
          e.text.size() > Recording::kMaxText || (f_.size() == 4 && (!unescape(f_[3], e.role) || e.role.size() > 100)))
        return bad("a press needs a tag, a button name and maybe its role");
      return true;
    }
    if (k == "r") {
      e.kind = RunEvent::Kind::Reply;
      if (f_.size() != 2 || !unescape(f_[1], e.text) || e.text.size() > Recording::kMaxText)
        return bad("a reply needs its escaped text, up to " + std::to_string(Recording::kMaxText) + " bytes");
      return true;
    }
    if ((k == "bg" || k == "fg") && f_.size() == 1) {
      e.kind = k == "bg" ? RunEvent::Kind::Background : RunEvent::Kind::Foreground;
      return true;
    }
    if (k == "away" && f_.size() == 1) {
      e.kind = RunEvent::Kind::Away;
      return true;
    }
    // The unknown word is shortened and escaped, so odd bytes or a very long line do not spill
    // into the error message.
    return bad("unknown line \"" + escape(k.substr(0, 20)) + "\"");
  }

  const std::string& bytes_;
  Recording& r_;
  int format_ = kFormat;
  size_t pos_ = 0;
  size_t line_ = 0;
  // The fields of the line last split, shared by all the readers here. The next split overwrites
  // them, so values and references taken from it must be used before then.
  std::vector<std::string> f_;
  std::string problem_;
  Points points_;
  // Must see the inputs in the same order, and at the same game times, as the recorder's own
  // limits did.
  InputLimits limits_;
  double seconds_ = 0;  // game time before the frame being read
};

}  // namespace

double Recording::seconds() const {
  double t = 0;
  for (float s : steps) t += double(s);
  return t;
}

std::string gameVersion() { return KOBI_GAME_VERSION; }

// A bucket of tokens: it holds at most `burst`, gains `rate` a second and gives one for each input
// let through. With rate 2, a bucket emptied at 10 s holds 0.5 at 10.25 s and refuses, then
// reaches 1 at 10.5 s and lets one through. A negative count means not yet used and starts full.
// `seconds` must not go back between calls.
bool InputLimits::Bucket::take(double burst, double rate, double seconds) {
  tokens = tokens < 0 ? burst : std::min(burst, tokens + rate * (seconds - at));
  // Moved on even when the input is refused, since the gain up to now is already in `tokens` and
  // would otherwise be counted twice.
  at = seconds;
  if (tokens < 1) return false;
  tokens -= 1;
  return true;
}

// Counts one input and says whether it is still within the limits, with the reason in `why` if
// not. It changes the counts even when it refuses, so call it once per input, in order; both the
// recorder and the parser stop at the first refusal. `seconds` is game time, the sum of the frame
// steps, not the time of a clock.
bool InputLimits::admit(const RunEvent& e, double seconds, std::string& why) {
  // The counts per frame start again when the frame number changes, while the buckets carry on
  // across frames.
  if (e.frame != frame_) {
    frame_ = e.frame;
    inFrame_ = contactsInFrame_ = repliesInFrame_ = appInFrame_ = 0;
  }
  auto refuse = [&](const std::string& text) {
    why = text + " (frame " + std::to_string(e.frame) + ")";
    return false;
  };
  if (++inFrame_ > kPerFrame) return refuse("more than " + std::to_string(kPerFrame) + " inputs before one frame");
  using K = RunEvent::Kind;
  // Only the start of a touch or aim counts as a contact. Its moves and its end are held by the
  // limit on all inputs before one frame, as a drag may send many of them.
  const bool contact = e.kind == K::Press || ((e.kind == K::Touch || e.kind == K::Aim) && e.phase == RunEvent::Phase::Began);
  if (contact) {
    if (++contactsInFrame_ > kContactsPerFrame)
      return refuse("more than " + std::to_string(kContactsPerFrame) + " touches and presses before one frame");
    if (!contacts_.take(kContactBurst, kContactsPerSecond, seconds))
      return refuse("touches and presses faster than a player's fingers make them");
  } else if (e.kind == K::Reply) {
    // Past the limit for one frame the bucket is not asked, so no token is taken for that reply.
    if (++repliesInFrame_ > kRepliesPerFrame || !replies_.take(kReplyBurst, kRepliesPerSecond, seconds))
      return refuse("more bridge replies than the game asks for");
  } else if (e.kind == K::Background || e.kind == K::Foreground || e.kind == K::Away) {
    if (++appInFrame_ > kAppPerFrame || !app_.take(kAppBurst, kAppPerSecond, seconds))
      return refuse("the game sent to the background or out of focus faster than a player does it");
  }
  return true;
}

// Writes the text parseRecording reads. The events must be in order of frame, with none past the
// number of steps: a later one would get no line but still be counted at "end", and reading would
// fail.
std::string writeRecording(const Recording& r) {
  std::string out;
  out.reserve(4096 + r.events.size() * 16 + r.hashes.size() * 20);
  out += std::string(kMagic) + ' ' + std::to_string(kFormat) + '\n';
  // Version, player, screen name, previous hash and date go out unescaped, so they must already be
  // in the form the parser's header checks accept.
  out += "version " + r.version + '\n';
  out += "player " + (r.player.empty() ? std::string("none") : r.player) + '\n';
  out += "seeds " + std::to_string(r.runSeed) + ' ' + std::to_string(r.systemSeed) + '\n';
  out += "screen " + real(r.width) + ' ' + real(r.height) + '\n';
  out += "fade " + real(r.fade) + ' ' + std::to_string(r.fadeColor[0]) + ' ' + std::to_string(r.fadeColor[1]) +
         ' ' + std::to_string(r.fadeColor[2]) + '\n';
  out += std::string("paused ") + (r.paused ? "1" : "0") + '\n';
  out += "shown " + r.shown + '\n';
  out += "previous " + (r.previous.empty() ? std::string("none") : r.previous) + '\n';
  char random[32];
  std::snprintf(random, sizeof random, "random %016llx\n", static_cast<unsigned long long>(r.random));
  out += random;
  // Left out entirely when empty; the parser looks ahead for the word "daily" to tell whether the
  // line is there.
  if (!r.daily.empty()) out += "daily " + r.daily + '\n';
  out += "settings " + std::to_string(r.settings.size()) + '\n';
  for (const auto& kv : r.settings) out += escape(kv.first) + ' ' + std::to_string(kv.second) + '\n';
  out += "play\n";
  size_t e = 0;
  Points points;
  const size_t frames = r.steps.size();
  float step = -1;
  // Goes one pass beyond the last frame, so that inputs made after it, whose frame equals
  // `frames`, are written too.
  for (size_t f = 0; f <= frames;) {
    while (e < r.events.size() && r.events[e].frame <= f) writeEvent(r.events[e++], points, out);
    if (f == frames) break;
    // A run of equally long frames with no input between them.
    size_t j = f + 1;
    // The inputs up to f are already written, so the next one lies beyond f and each pass moves on
    // by at least one frame. With 100 equal frames and an input at frame 48 this gives "f 48", the
    // input, then "f 52". Without a further input, frames + 1 sets no bound.
    const size_t nextInput = e < r.events.size() ? r.events[e].frame : frames + 1;
    while (j < frames && j < nextInput && r.steps[j] == r.steps[f]) ++j;
    // The starting value -1 differs from any real step length, so the first frame gets its "s"
    // line before its "f" line.
    if (r.steps[f] != step) {
      step = r.steps[f];
      out += "s " + real(step) + '\n';
    }
    out += "f " + std::to_string(j - f) + '\n';
    f = j;
  }
  // The hashes follow all the frames and inputs in one block; their order alone tells which second
  // each belongs to.
  for (uint64_t h : r.hashes) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "h %016llx\n", static_cast<unsigned long long>(h));
    out += buf;
  }
  out += "end " + std::to_string(frames) + ' ' + std::to_string(r.events.size()) + ' ' +
         std::to_string(r.hashes.size()) + '\n';
  return out;
}

// Returns true when the whole text was read and its inputs passed the limits. On false, `error`
// holds the reason and `out` may be partly overwritten; on true, `error` is left as it was.
bool parseRecording(const std::string& bytes, Recording& out, std::string& error) {
  Parser p(bytes, out);
  return p.run(error);
}

}  // namespace host
