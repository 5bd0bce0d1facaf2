// The settings store: parsing and writing the settings file, atomic replace,
// last-good copy and damage handling.
#include "engine/settings/settings_store.h"

#include "engine/base/files.h"
#include "engine/base/percent.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace engine {
namespace {

using files::Read;

const char kHeader[] = "#kobi-settings 1";
const char kFooter[] = "#end ";
// The save's number, one more at every save: of two intact copies the higher is the newer.
const char kSaveLine[] = "#save ";

// ---- key escaping: a key must not contain the separator, a line break or a leading '#'

bool needsEscape(unsigned char c) { return c <= 0x20 || c == 0x7f || c == '%' || c == '=' || c == '#'; }

std::string escapeKey(const std::string& key) { return percentEncode(key, needsEscape); }
// Refuses a raw byte our writer never leaves unescaped.
bool unescapeKey(const std::string& in, std::string& out) { return percentDecode(in, out, needsEscape); }

// Strict 32-bit decimal: optional '-', digits only, in range.
bool parseInt32(const std::string& s, int& out) {
  if (s.empty() || s.size() > 12) return false;
  size_t i = (s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (s[0] == '-') v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// ---- parsing: every well-formed line is kept, whatever else the file holds

struct Parsed {
  std::map<std::string, int> values;
  bool clean = true;
  long long save = 0;  // the save's number (0 in files from before it was written)
  std::string problem;  // first problem found, for the report line
};

void flag(Parsed& p, const std::string& what) {
  if (p.clean) p.problem = what;
  p.clean = false;
}

Parsed parse(const std::string& text) {
  Parsed p;
  if (text.empty()) {
    flag(p, "the file is empty");
    return p;
  }
  bool sawHeader = false, sawFooter = false;
  long long footerCount = -1, entries = 0;
  size_t pos = 0, lineNo = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      flag(p, "the last line is cut off");  // a partial line may hold a cut-off number: drop it
      break;
    }
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNo == 1) {
      if (line == kHeader) {
        sawHeader = true;
        continue;
      }
      flag(p, "the header line is missing");
    }
    if (trim(line).empty()) continue;
    if (line[0] == '#') {
      if (line.compare(0, sizeof(kFooter) - 1, kFooter) == 0) {
        int n = 0;
        if (sawFooter || !parseInt32(line.substr(sizeof(kFooter) - 1), n)) {
          flag(p, "line " + std::to_string(lineNo) + " is not a valid end line");
        } else {
          sawFooter = true;
          footerCount = n;
        }
      }
      if (line.compare(0, sizeof(kSaveLine) - 1, kSaveLine) == 0) {
        int n = 0;
        if (parseInt32(line.substr(sizeof(kSaveLine) - 1), n) && n >= 0) p.save = n;
      }
      continue;  // other '#' lines are comments
    }
    if (sawFooter) flag(p, "entries follow the end line");
    ++entries;
    size_t eq = line.find('=');
    std::string key;
    int value = 0;
    if (eq == std::string::npos || !unescapeKey(trim(line.substr(0, eq)), key) ||
        !parseInt32(trim(line.substr(eq + 1)), value)) {
      flag(p, "line " + std::to_string(lineNo) + " is not a valid key=integer entry");
      continue;
    }
    p.values[key] = value;
  }
  if (p.clean && !sawHeader) flag(p, "the header line is missing");
  if (p.clean && !sawFooter) flag(p, "the end line is missing (the file is cut short)");
  if (p.clean && footerCount != entries) flag(p, "the entry count does not match (the file is cut short)");
  return p;
}

std::string serialise(const std::map<std::string, int>& values, long long save) {
  std::string out = kHeader;
  out += '\n';
  out += kSaveLine;
  out += std::to_string(save);
  out += '\n';
  for (const auto& kv : values) {
    out += escapeKey(kv.first);
    out += '=';
    out += std::to_string(kv.second);
    out += '\n';
  }
  out += kFooter;
  out += std::to_string(values.size());
  out += '\n';
  return out;
}

// The most bytes one entry can take in the file: escaped key, '=', the longest value, newline.
size_t entryBytes(const std::string& key) { return escapeKey(key).size() + 1 + 11 + 1; }

// The header, the save line and the longest end line.
constexpr size_t kFrameBytes = sizeof(kHeader) + sizeof(kSaveLine) + 11 + sizeof(kFooter) + 11;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(&out[0], out.size() + 1, fmt, again);
  va_end(again);
  return out;
}

}  // namespace

SettingsStore::SettingsStore(std::string path, Clock clock)
    : path_(std::move(path)), clock_(clock ? std::move(clock) : Clock(steadySeconds)) {
  // Temporary files of a process killed mid-write: nothing else ever removes them.
  files::removeLeftovers(path_);
  files::removeLeftovers(path_ + ".bak");
  load();
  bytes_ = kFrameBytes;
  for (const auto& kv : values_) bytes_ += entryBytes(kv.first);
}

SettingsStore::SettingsStore(std::map<std::string, int> values)
    : clock_(steadySeconds), values_(std::move(values)), memoryOnly_(true) {
  bytes_ = kFrameBytes;
  for (const auto& kv : values_) bytes_ += entryBytes(kv.first);
}

SettingsStore::~SettingsStore() {
  flush();
  files::waitForSyncs();
}

void SettingsStore::load() {
  const std::string bakPath = path_ + ".bak";
  std::string text, bakText;
  int err = 0, bakErr = 0;
  Read r = files::readRegular(path_, files::kMaxProgressFile, text, err);
  Parsed main, bak;
  if (r == Read::ok) main = parse(text);
  const bool haveBakFile = files::readRegular(bakPath, files::kMaxProgressFile, bakText, bakErr) == Read::ok;
  if (haveBakFile) bak = parse(bakText);
  const bool cleanBak = haveBakFile && bak.clean;
  save_ = std::max(main.save, bak.save);

  if (r == Read::ok && main.clean && (!cleanBak || main.save >= bak.save)) {
    values_ = std::move(main.values);
    // Refresh the last-good copy; it is what a later damaged file is restored from.
    std::string ignored;
    if (!haveBakFile || bakText != text) files::replace(bakPath, text, files::Sync::now, ignored);
    return;
  }
  if (r == Read::ok && main.clean) {
    // An intact but older file beside a newer last-good copy: the file's own replacement never
    // reached the disk before a power cut, its copy did. Nothing is lost; the file is put right.
    values_ = std::move(bak.values);
    std::fprintf(stderr, "settings: %s is older than %s (save %lld before %lld); took the newer copy\n", path_.c_str(),
                 bakPath.c_str(), main.save, bak.save);
    unsaved_ = changed_ = true;
    save(true);
    return;
  }

  // No clean file: start from the last-good copy, if there is one.
  const bool haveBak = haveBakFile && !bak.values.empty();
  if (r == Read::missing && !haveBak) return;  // first launch: created on first write

  values_ = bak.values;
  std::string restored = haveBak ? "; restored " + std::to_string(bak.values.size()) + " values from " + bakPath : "";

  if (r == Read::missing) {
    report(format("settings: %s is missing%s", path_.c_str(), restored.c_str()));
    unsaved_ = changed_ = true;
    save(true);
    return;
  }
  if (r == Read::failed) {
    // Never replace what we could not read: the session goes on in memory.
    replaceable_ = false;
    report(format("settings: cannot read %s (%s)%s; progress is kept in memory only", path_.c_str(), std::strerror(err),
                  restored.c_str()));
    return;
  }

  // A pipe, a device or a huge file is not read at all; it is moved aside whole, so the path is
  // free for a real settings file and nothing is deleted.
  std::string keptAs;
  if (r == Read::special || r == Read::tooLarge) {
    const char* what = r == Read::special ? "not a regular file" : "too large to be a settings file";
    if (!files::moveAside(path_, keptAs)) {
      replaceable_ = false;
      report(format("settings: %s is %s and could not be moved aside, so it is left untouched%s; "
                    "progress is kept in memory only",
                    path_.c_str(), what, restored.c_str()));
      return;
    }
    report(format("settings: %s is %s; moved it to %s%s", path_.c_str(), what, keptAs.c_str(), restored.c_str()));
    unsaved_ = changed_ = true;
    save(true);
    return;
  }

  // Damaged: values read from it are newer than the last-good copy, so they win, unless its save
  // number says it is an older file cut short.
  if (!cleanBak || main.save >= bak.save || main.save == 0)
    for (const auto& kv : main.values) values_[kv.first] = kv.second;
  if (!files::keepCopyAside(path_, text, keptAs)) {
    replaceable_ = false;
    report(
        format("settings: %s is damaged (%s) and could not be kept aside, so it is left untouched; "
               "kept %zu readable values%s; progress is kept in memory only",
               path_.c_str(), main.problem.c_str(), main.values.size(), restored.c_str()));
    return;
  }
  report(format("settings: %s is damaged (%s); kept it as %s; kept %zu readable values%s", path_.c_str(),
                main.problem.c_str(), keptAs.c_str(), main.values.size(), restored.c_str()));
  unsaved_ = changed_ = true;
  save(true);
}

void SettingsStore::report(const std::string& line) {
  notice_ = line;
  ++notices_;
  std::fprintf(stderr, "%s\n", line.c_str());
}

const std::string& SettingsStore::notice() const { return notice_; }

int SettingsStore::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

std::string SettingsStore::refusal(const std::string& key) const {
  if (key.size() > kMaxKeyLength)
    return format("a key of %zu bytes is longer than the %zu a settings key may have", key.size(), kMaxKeyLength);
  if (!values_.count(key) && bytes_ + entryBytes(key) > files::kMaxProgressFile)
    return format("the settings file would grow past %zu bytes", files::kMaxProgressFile);
  return "";
}

bool SettingsStore::setInt(const std::string& key, int value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) return true;
    it->second = value;
  } else {
    const std::string why = refusal(key);
    if (!why.empty()) {
      std::fprintf(stderr, "settings: refused to set a value in %s: %s\n", path_.c_str(), why.c_str());
      return false;
    }
    values_[key] = value;
    bytes_ += entryBytes(key);
  }
  if (!aside_) changed_ = unsaved_ = true;  // values played aside are never saved
  return true;
}

bool SettingsStore::has(const std::string& key) const { return values_.count(key) != 0; }

void SettingsStore::beginAside(std::map<std::string, int> values) {
  if (!aside_) {
    flush();
    held_ = values_;
    heldBytes_ = bytes_;
    aside_ = true;
  }
  values_ = std::move(values);
}

void SettingsStore::endAside() {
  if (!aside_) return;
  values_ = std::move(held_);
  held_.clear();
  bytes_ = heldBytes_;
  aside_ = false;
}

bool SettingsStore::remove(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  bytes_ -= entryBytes(key);
  if (!aside_) changed_ = unsaved_ = true;  // values played aside are never saved
  return true;
}

void SettingsStore::endFrame() {
  if (aside_) return;
  // After a failed save, try again only when something new was set, not every frame.
  if (!changed_) return;
  if (saved_ && clock_() - lastSave_ < kWriteInterval) return;  // held until the second is over
  save(false);
}

void SettingsStore::flush() {
  if (aside_) return;  // the file already holds everything before the values played aside
  if (unsaved_ || unsynced_) save(true);
}

void SettingsStore::writeNow() {
  if (aside_) return;
  if (unsaved_) save(false);
}

bool SettingsStore::save(bool durable) {
  changed_ = false;
  saved_ = true;
  lastSave_ = clock_();
  if (memoryOnly_) {
    unsaved_ = unsynced_ = false;
    return true;
  }
  if (!replaceable_) return false;
  std::string err;
  std::string data = serialise(values_, save_ + 1);
  // The last synced save must be on the disk before this one replaces the file: two changes in a
  // row (two purchases) would otherwise leave a cut between them with neither. Only a flush
  // within moments of the one before waits, for that one's sync.
  if (durable) files::waitForSyncsOf(path_ + ".bak");
  bool ok = files::makeFolders(files::folderOf(path_));
  if (!ok) err = "cannot create its folder";
  ok = ok && files::replace(path_, data, durable ? files::Sync::soon : files::Sync::none, err);
  if (ok) ++save_;
  if (!ok) {
    // Told once when saving starts failing, and again if it fails after working.
    if (!failing_)
      report(format("settings: cannot save %s (%s); progress is kept in memory until saving works", path_.c_str(),
                    err.c_str()));
    failing_ = true;
    return false;
  }
  if (failing_) std::fprintf(stderr, "settings: saving %s works again\n", path_.c_str());
  failing_ = false;
  unsaved_ = false;
  unsynced_ = !durable;
  if (durable) {
    // The file is in place (a kill keeps it) and its sync under way, but a power cut may still
    // find it renamed in and empty. The copy is the safety net for that: it is only ever
    // replaced by a file already on the disk, so it holds this save or the one before.
    std::string ignored;
    files::replace(path_ + ".bak", data, files::Sync::later, ignored);
  }
  return true;
}

std::map<std::string, int> SettingsStore::all() const { return values_; }

const std::string& SettingsStore::path() const { return path_; }

bool SettingsStore::persisting() const { return replaceable_ && !failing_; }

}  // namespace engine
