// Host configuration the game may read: string values by key (web addresses and the like).
#pragma once

#include <map>
#include <string>

namespace engine {

class Config {
 public:
  void set(const std::string& key, const std::string& value) { values_[key] = value; }
  /// The value, or `fallback` when the key is not configured.
  std::string get(const std::string& key, const std::string& fallback = "") const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
  }
  const std::map<std::string, std::string>& all() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace engine
