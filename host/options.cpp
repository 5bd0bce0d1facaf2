// Command-line parsing: every option is checked here, so the rest of the host sees only sound values.
#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

// Turns the argument list into an Options, or into a one-line error. parseOptions() walks the list
// from left to right and looks each argument up in two tables: a row of kFlags names the bool to
// set, a row of kValued names the function that checks the next argument and stores it. The first
// error ends the walk, and mismatch() looks at the combination once every argument has been read.
// The number helpers accept plain digits only, because strtoull by itself would also take leading
// spaces and signs.
bool parseUint(const std::string& s, unsigned long long max, unsigned long long& out) {
  if (s.empty() || s.size() > 20) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  errno = 0;
  out = std::strtoull(s.c_str(), nullptr, 10);
  return errno == 0 && out <= max;
}

// Splits at the first 'x', so a second one lands in the height and fails its digit check. Both
// sides must pass before `w` and `h` are written; a refused size leaves them as they were.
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

/// An option that stands alone and turns its field on.
struct Flag {
  // Matched whole and case-sensitively by named(); two rows may share a field, as --help and -h
  // do.
  const char* name;
  bool Options::*field;
};
const Flag kFlags[] = {
    {"--headless", &Options::headless}, {"--fullscreen", &Options::fullscreen},
    {"--help", &Options::help},         {"-h", &Options::help},
    {"--version", &Options::version},   {"--stats", &Options::stats},
    {"--window", &Options::window},
};

/// Reads an option's value (never empty) into the options; answers the error line or "".
using Reader = std::string (*)(const std::string& value, const std::vector<std::string>& screens, Options& o);

// The field is a template argument, so each text option gets a plain function that fits Reader.
// The text is stored unchecked.
template <std::string Options::*field>
std::string keep(const std::string& value, const std::vector<std::string>&, Options& o) {
  o.*field = value;
  return "";
}

std::string readSize(const std::string& v, const std::vector<std::string>&, Options& o) {
  if (!parseSize(v, o.width, o.height))
    return "bad --size \"" + v + "\": expected WxH, each 64 to 16384 (e.g. 1024x768)";
  o.sizeGiven = true;
  return "";
}

std::string readSeed(const std::string& v, const std::vector<std::string>&, Options& o) {
  unsigned long long n = 0;
  // The limit is the largest 32-bit value, so the cast below loses nothing. A seed of 0 still
  // counts as given, since the field is an optional.
  if (!parseUint(v, 0xFFFFFFFFull, n))
    return "bad --seed \"" + v + "\": expected a whole number 0 to 4294967295";
  o.seed = uint32_t(n);
  return "";
}

std::string readStart(const std::string& v, const std::vector<std::string>& screens, Options& o) {
  bool known = false;
  // An empty `screens` refuses every name.
  for (const auto& s : screens) known = known || s == v;
  if (!known) return "unknown screen \"" + v + "\" for --start; choose one of: " + joined(screens);
  o.start = v;
  return "";
}

std::string readStore(const std::string& v, const std::vector<std::string>&, Options& o) {
  if (v == "unavailable")
    o.store = StoreMode::Unavailable;
  else if (v == "sandbox")
    o.store = StoreMode::Sandbox;
  else
    return "bad --store \"" + v + "\": expected unavailable or sandbox";
  return "";
}

/// An option followed by its value.
struct Valued {
  const char* name;
  Reader read;
};
const Valued kValued[] = {
    {"--replay", keep<&Options::replay>},
    {"--script", keep<&Options::script>},
    {"--settings", keep<&Options::settings>},
    {"--config", keep<&Options::config>},
    {"--resources", keep<&Options::resources>},
    {"--size", readSize},
    {"--seed", readSeed},
    {"--start", readStart},
    {"--store", readStore},
};

// `n` is deduced from the table, so a new row needs no count kept beside it. The answer points
// into the table itself, null when no row has that name.
template <typename Row, size_t n>
const Row* named(const Row (&rows)[n], const std::string& name) {
  for (const Row& row : rows)
    if (name == row.name) return &row;
  return nullptr;
}

/// Options that make no sense together; the last of these that applies is told.
std::string mismatch(const Options& o) {
  std::string error;
  // Only this rule and the next can apply together: "--script a --window" reports --window. The
  // third needs both a replay and --headless, which rules out the other two.
  if (!o.script.empty() && !o.headless) error = "--script needs --headless";
  if (o.window && o.replay.empty()) error = "--window needs --replay FILE";
  if (!o.replay.empty() && o.headless)
    error = "--replay needs no --headless: it never opens a window unless --window";
  return error;
}

}  // namespace

// Fixed text, not built from the tables: a new row there, or a changed default size in Options,
// has to be written here too.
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

ParseResult parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& screens) {
  ParseResult r;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (const Flag* flag = named(kFlags, a)) {
      r.options.*(flag->field) = true;
      continue;
    }
    const Valued* option = named(kValued, a);
    if (!option) {
      r.error = "unknown option \"" + a + "\" (see --help)";
      return r;
    }
    // Checked before the index moves on, so an option at the end of the list never reads past it.
    if (i + 1 >= args.size()) {
      r.error = "option " + a + " needs a value";
      return r;
    }
    // Steps over the value so that the loop does not take it for an option. It is taken as it
    // stands: "--seed --stats" hands "--stats" to readSeed(), which refuses it.
    const std::string& value = args[++i];
    // Keeps the promise made to the readers, and lets an empty string in Options mean that the
    // option was not given.
    if (value.empty()) {
      r.error = "option " + a + " needs a non-empty value";
      return r;
    }
    r.error = option->read(value, screens, r.options);
    // The options read before the error stay filled in, so a caller has to look at ok() first.
    if (!r.ok()) return r;
  }
  // Has to wait for the end of the loop, as options may come in any order: --window may stand
  // before its --replay.
  r.error = mismatch(r.options);
  return r;
}

}  // namespace host
