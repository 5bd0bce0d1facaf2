// Host configuration: "key = value" lines, '#' comments, defaults for the game's web addresses.
#include "host_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <sstream>

namespace host {

namespace {
// The carriage return counts as blank, so a file with Windows line ends gives the same keys and
// values; a string of blanks alone comes back as "".
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::string folderOf(const std::string& path) { return engine::files::folderOf(path); }

std::string fileBesideSettings(const std::string& settingsPath, const std::string& suffix) {
  // The folder is cut off before the dot is looked for, so a dot in a folder's name is never taken
  // for the extension: "my.saves/kobi.txt" with ".scores" gives "my.saves/kobi.scores".
  const size_t slash = settingsPath.find_last_of('/');
  std::string name = slash == std::string::npos ? settingsPath : settingsPath.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // A dot in first place is no extension: ".kobi" keeps its whole name instead of becoming empty.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return folderOf(settingsPath) + "/" + name + suffix;
}

std::string defaultConfigPath(const std::string& settingsPath) { return folderOf(settingsPath) + "/kobi.conf"; }

void setConfigDefaults(engine::Config& config) {
  config.set("facebook_url", "https://www.facebook.com/");
  config.set("twitter_url", "https://twitter.com/");
  config.set("store_url", "https://play.google.com/store/apps");
}

engine::files::Read readKeyValues(const std::string& path, std::vector<std::pair<std::string, std::string>>& pairs,
                                  int* badLines) {
  pairs.clear();
  if (badLines) *badLines = 0;
  std::string text;
  int err = 0;
  const engine::files::Read r = engine::files::readRegular(path, engine::files::kMaxProgressFile, text, err);
  if (r != engine::files::Read::ok) return r;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // Only the first '=' splits the line, so a value may hold more of them, as a web address with
    // a query does. A '#' after the start of the line is part of the value too.
    size_t eq = t.find('=');
    std::string key = eq == std::string::npos ? "" : trim(t.substr(0, eq));
    // Catches both a line with no '=' and one with nothing before it, such as "= 5"; an empty
    // value is let through.
    if (key.empty()) {
      std::fprintf(stderr, "kobi: %s:%d: expected key = value; line ignored\n", path.c_str(), number);
      if (badLines) ++*badLines;
      continue;
    }
    pairs.emplace_back(key, trim(t.substr(eq + 1)));
  }
  return r;
}

bool loadConfig(const std::string& path, bool required, engine::Config& config, std::string* problem) {
  setConfigDefaults(config);
  if (problem) problem->clear();
  std::vector<std::pair<std::string, std::string>> pairs;
  int bad = 0;
  const engine::files::Read r = readKeyValues(path, pairs, &bad);
  if (r != engine::files::Read::ok) {
    if (required || r != engine::files::Read::missing) {
      std::fprintf(stderr, "kobi: cannot read configuration %s; using the defaults\n", path.c_str());
      if (problem) *problem = "The configuration " + path + " cannot be read; the game uses its defaults (no shared board)";
    }
    // An unreadable file at the default place is reported above but still counts as success, with
    // the defaults in force.
    return !required;
  }
  // Applied in file order after the defaults, so the last line for a key wins.
  for (const auto& [key, value] : pairs) config.set(key, value);
  if (bad > 0 && problem)
    *problem = "The configuration " + path + " is damaged: " + std::to_string(bad) +
               (bad == 1 ? " line is" : " lines are") + " not \"key = value\" and left out";
  return true;
}

std::string linkedFile(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 16; ++hops) {  // a loop of links ends somewhere
    struct stat st;
    // A path that does not exist ends the walk as well, which is how a dangling link yields its
    // missing target.
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return at;
    // readlink writes no terminating zero, so the length comes from its result.
    const std::string target(buf, size_t(n));
    // With "a/s.txt" linking to "../b/s.txt", the next path is "a/../b/s.txt".
    at = target[0] == '/' ? target : folderOf(at) + "/" + target;
  }
  return at;
}

}  // namespace host
