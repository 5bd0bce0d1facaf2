// Small helpers the shared board's client uses on its JSON and its folders.
#pragma once

#include <dirent.h>
#include <jansson.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace scores_json {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

inline Json parse(const std::string& text) {
  return Json(json_loadb(text.data(), text.size(), 0, nullptr), json_decref);
}

inline std::string dumped(json_t* j) {
  char* text = json_dumps(j, JSON_COMPACT);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

inline long long integer(json_t* obj, const char* key) {
  return json_integer_value(json_object_get(obj, key));
}
inline std::string string(json_t* obj, const char* key) {
  const char* s = json_string_value(json_object_get(obj, key));
  return s ? s : "";
}

/// The ".json" files of a folder (the queue, the held runs), oldest first: their names begin
/// with the time they were made.
inline std::vector<std::string> jsonFiles(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) out.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace scores_json
}  // namespace host
