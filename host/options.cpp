// Command-line parsing: every option is checked here, so the rest of the host sees only sound values.
#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

// Accepts plain digits only, because strtoull by itself would also take leading spaces and a sign,
// and would wrap "-1" to a huge number. Twenty digits are as many as the largest 64-bit value has.
// `out` may be written even when the answer is false, so callers use it only after true.
bool parseUint(const std::string& s, unsigned long long max, unsigned long long& out) {
  if (s.empty() || s.size() > 20) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // strtoull sets errno only on overflow and never clears it, so an old error would otherwise
  // reject a good number.
  errno = 0;
  out = std::strtoull(s.c_str(), nullptr, 10);
  return errno == 0 && out <= max;
}

// Splits at the first 'x' and leaves the rest to parseUint: "800x600x2" fails because "600x2" is
// not all digits, and "x600" because its first half is empty. `w` and `h` change only when both
// numbers pass, so a bad size leaves the caller's values alone.
bool parseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  unsigned long long a = 0, b = 0;
  if (!parseUint(s.substr(0, x), 16384, a) || !parseUint(s.substr(x + 1), 16384, b)) return false;
  if (a < 64 || b < 64) return false;
  w = int(a);
  h = int(b);
  return true;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

// Nothing ties this text to the parser: a new option needs an entry here and a branch in
// parseOptions.
std::string usage() {
  return "usage: kobi [--size WxH] [--fullscreen] [--settings FILE] [--seed N] [--start SCREEN]\n"
         "            [--store unavailable|sandbox] [--config FILE] [--resources DIR]\n"
         "            [--headless [--script FILE]] [--stats] [--replay FILE [--window]]\n"
         "            [--version] [--help]\n"
         "  --size WxH       window size in pixels (default 1024x768, or the window as last left)\n"
         "  --fullscreen     fill the screen (F11 or Alt+Enter switches while playing)\n"
         "  --settings FILE  progress file (default $XDG_DATA_HOME/kobi/settings.txt)\n"
         "  --seed N         fixed random seed for repeatable runs\n"
         "  --start SCREEN   begin on another screen (development)\n"
         "  --store MODE     coin packs: unavailable (default) or sandbox (a confirm box, no payment)\n"
         "  --config FILE    web addresses (default kobi.conf beside the settings file)\n"
         "  --resources DIR  game resources (default Resources/ beside the binary, or PREFIX/share/kobi)\n"
         "  --headless       no window: JSON commands on standard input, one answer line each\n"
         "  --script FILE    headless commands from FILE instead of standard input\n"
         "  --stats          window: print frame time percentiles and missed frames at exit\n"
         "  --replay FILE    replay a recorded run (from settings.txt.runs/) headless and print its\n"
         "                   outcome as one JSON line; no settings file is read or written\n"
         "  --window         with --replay: play it back in a window at real speed\n"
         "  --version        print the version\n"
         "  --help, -h       print this help\n";
}

// Walks the arguments once from left to right and stops at the first bad one, with r.error set and
// the options read so far left in place. A repeated option overwrites its earlier value. --help
// and --version do not end the walk, so a bad argument after them is still an error.
ParseResult parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& screens) {
  ParseResult r;
  Options& o = r.options;
  bool sawScript = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves `i` past it, so the loop does not read it as
    // an option. It is taken whatever it looks like: "--script --headless" names a file
    // "--headless". `a` was bound before `i` moves, so the messages still name the option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      if (out.empty()) {
        r.error = "option " + a + " needs a non-empty value";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--replay") {
      if (!value(o.replay)) return r;
    } else if (a == "--script") {
      if (!value(o.script)) return r;
      sawScript = true;
    } else if (a == "--settings") {
      if (!value(o.settings)) return r;
    } else if (a == "--config") {
      if (!value(o.config)) return r;
    } else if (a == "--resources") {
      if (!value(o.resources)) return r;
    } else if (a == "--size") {
      if (!value(v)) return r;
      if (!parseSize(v, o.width, o.height)) {
        r.error = "bad --size \"" + v + "\": expected WxH, each 64 to 16384 (e.g. 1024x768)";
        return r;
      }
      o.sizeGiven = true;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      unsigned long long n = 0;
      // The limit is the largest 32-bit value, so the cast to uint32_t below loses nothing.
      if (!parseUint(v, 0xFFFFFFFFull, n)) {
        r.error = "bad --seed \"" + v + "\": expected a whole number 0 to 4294967295";
        return r;
      }
      o.seed = uint32_t(n);
    } else if (a == "--start") {
      if (!value(v)) return r;
      bool known = false;
      // An empty `screens` leaves `known` false, so every name is then refused.
      for (const auto& s : screens) known = known || s == v;
      if (!known) {
        r.error = "unknown screen \"" + v + "\" for --start; choose one of: " + joined(screens);
        return r;
      }
      o.start = v;
    } else if (a == "--store") {
      if (!value(v)) return r;
      if (v == "unavailable") {
        o.store = StoreMode::Unavailable;
      } else if (v == "sandbox") {
        o.store = StoreMode::Sandbox;
      } else {
        r.error = "bad --store \"" + v + "\": expected unavailable or sandbox";
        return r;
      }
    } else {
      r.error = "unknown option \"" + a + "\" (see --help)";
      return r;
    }
  }
  // Rules between options wait until the loop is done, so that their order does not matter:
  // --script may come before --headless. A later rule overwrites the message of an earlier one, so
  // one line is reported even when several are broken.
  if (sawScript && !o.headless) r.error = "--script needs --headless";
  if (o.window && o.replay.empty()) r.error = "--window needs --replay FILE";
  if (!o.replay.empty() && o.headless) r.error = "--replay needs no --headless: it never opens a window unless --window";
  return r;
}

}  // namespace host
