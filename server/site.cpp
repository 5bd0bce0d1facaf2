// Static files of the web build: which file a path names, which copy of it goes out, and the
// headers that let browsers (and a CDN in front) keep it.
#include "site.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace scores {
namespace {

bool endsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The type of a file the site serves, by its name; nullptr for a kind the site does not serve.
const char* mimeTypeOrNull(const std::string& file) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".pack", "application/octet-stream"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".conf", "text/plain; charset=utf-8"},
      {".ogg", "audio/ogg"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
  };
  const std::string name = lower(file);
  for (const auto& [ext, type] : types)
    if (name.size() > std::strlen(ext) && endsWith(name, ext)) return type;
  return nullptr;
}


bool knownType(const std::string& file) { return mimeTypeOrNull(file) != nullptr; }

// The file under `root` a request path names (a folder's index.html), or "" when the path
// leaves the folder, names a hidden file or names nothing.
std::string siteFile(const std::string& root, const std::string& path, struct stat& st) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return "";
  std::string file = root;
  std::vector<std::string> parts;
  size_t at = 1;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (!part.empty() && part[0] == '.') return "";  // "..", ".", dot-files
    if (!part.empty()) file += "/" + part, parts.push_back(part);
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  if (stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (!parts.empty()) return "";  // only the site's own front page stands for a folder
    file += "/index.html";
  }
  // What the web build ships and nothing else of its folder: its files at the top and in its two
  // folders, of the kinds a page loads. The build keeps its own work there too (the CMake tree,
  // the toolchain's downloads, its logs, the browser tests' pages), which tell a stranger local
  // paths and are no one's to fetch.
  const bool shipped = parts.size() <= 1 || (parts.size() == 2 && (parts[0] == "data" || parts[0] == "screenshots"));
  if (!shipped || !knownType(file)) return "";
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? file : "";
}

// NAME-0123456789ab.EXT: the build renames the file whenever its content changes.
bool isHashedName(const std::string& file) {
  size_t dot = file.rfind('.'), slash = file.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot < 13) return false;
  for (size_t i = dot + 1; i < file.size(); ++i)
    if (!std::islower(static_cast<unsigned char>(file[i]))) return false;
  if (dot + 1 == file.size() || file[dot - 13] != '-') return false;
  for (size_t i = dot - 12; i < dot; ++i)
    if (!std::isdigit(static_cast<unsigned char>(file[i])) && !(file[i] >= 'a' && file[i] <= 'f'))
      return false;
  return true;
}

// A validator from the size and the modification time of the copy that goes out; the brotli
// copy is another representation, so it has a tag of its own.
std::string etag(const struct stat& st, bool brotli) {
  char buf[64];
  long long ms = (long long)st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1000000;
  std::snprintf(buf, sizeof buf, "\"%llx-%llx%s\"", (unsigned long long)st.st_size, (unsigned long long)ms,
                brotli ? "-br" : "");
  return buf;
}

// Whether If-None-Match names `tag` (weak comparison, as for a GET) or is "*".
bool matches(const std::string& ifNoneMatch, const std::string& tag) {
  size_t at = 0;
  while (at <= ifNoneMatch.size()) {
    size_t comma = ifNoneMatch.find(',', at);
    std::string one =
        trim(ifNoneMatch.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (one.compare(0, 2, "W/") == 0) one = one.substr(2);
    if (one == "*" || one == tag) return true;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return false;
}

}  // namespace

bool ifNoneMatch(const std::string& header, const std::string& tag) { return matches(header, tag); }

const char* siteMimeType(const std::string& file) {
  const char* type = mimeTypeOrNull(file);
  return type ? type : "application/octet-stream";
}

bool acceptsEncoding(const std::string& acceptEncoding, const std::string& coding) {
  bool any = false, named = false, namedOk = false;
  size_t at = 0;
  const std::string header = lower(acceptEncoding);
  while (at < header.size()) {
    size_t comma = header.find(',', at);
    std::string item = header.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? header.size() : comma + 1;
    size_t semi = item.find(';');
    std::string name = trim(item.substr(0, semi));
    bool ok = true;
    if (semi != std::string::npos) {
      std::string param = trim(item.substr(semi + 1));
      if (param.compare(0, 2, "q=") == 0) ok = std::strtod(param.c_str() + 2, nullptr) > 0;
    }
    if (name == coding) {
      named = true;
      namedOk = ok;
    } else if (name == "*") {
      any = ok;
    }
  }
  return named ? namedOk : any;
}

bool serveSiteFile(const std::string& root, const HttpRequest& req, HttpResponse& res) {
  struct stat st;
  std::string file = siteFile(root, req.path, st);
  if (file.empty()) return false;
  struct stat brSt;
  const std::string br = file + ".br";
  const bool brotli = !endsWith(file, ".br") && acceptsEncoding(req.header("accept-encoding"), "br") &&
                      stat(br.c_str(), &brSt) == 0 && S_ISREG(brSt.st_mode);
  const std::string tag = etag(brotli ? brSt : st, brotli);
  res.contentType = siteMimeType(file);
  // Hashed names never change; everything else is asked again (a 304 when it has not changed).
  res.headers.emplace_back("Cache-Control",
                           isHashedName(file) ? "public, max-age=31536000, immutable" : "no-cache");
  res.headers.emplace_back("Vary", "Accept-Encoding");
  res.headers.emplace_back("ETag", tag);
  if (matches(req.header("if-none-match"), tag)) {
    res.status = 304;
    res.body.clear();
    return true;
  }
  if (brotli) res.headers.emplace_back("Content-Encoding", "br");
  res.status = 200;
  res.file = brotli ? br : file;
  return true;
}

}  // namespace scores
