// The host configuration file (key=value lines) and the files kept beside the settings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/config.h"
#include "engine/base/files.h"

namespace host {

/// The folder part of a path ("." when it has none).
std::string folderOf(const std::string& path);

/// A host file that goes with a settings file: "<name><suffix>" beside "<name>.txt".
std::string fileBesideSettings(const std::string& settingsPath, const std::string& suffix);

/// The configuration file used when --config is not given: kobi.conf beside the settings.
std::string defaultConfigPath(const std::string& settingsPath);

/// The "key = value" lines of a small host file ('#' comments and blank lines skipped), read as
/// the player's files are: a regular file only, never blocking. Lines without a key are told on
/// stderr and skipped, and counted in `badLines` when given. Returns how the read went; `pairs`
/// holds the lines in file order.
engine::files::Read readKeyValues(const std::string& path, std::vector<std::pair<std::string, std::string>>& pairs,
                                  int* badLines = nullptr);

/// Reads `path` into `config` over the built-in defaults (facebook_url, twitter_url, store_url).
/// A missing file at the default location is normal; a missing file that was asked for, a file
/// that cannot be read and bad lines are reported on stderr and, for the player, in `problem`
/// (one sentence; "" when none). Returns false when an asked-for file could not be read.
bool loadConfig(const std::string& path, bool required, engine::Config& config, std::string* problem = nullptr);

/// The file a settings path stands for: the end of its chain of symlinks (a relative link
/// counts from the link's folder), so that saving writes through a link instead of replacing it.
/// The path itself when it is no symlink; the missing target when the link dangles.
std::string linkedFile(const std::string& path);

/// The built-in defaults alone.
void setConfigDefaults(engine::Config& config);

}  // namespace host
