// The command line of the desktop game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class StoreMode { Unavailable, Sandbox };

struct Options {
  bool headless = false;
  std::string script;          ///< headless commands from this file instead of stdin
  std::string settings;        ///< empty: the default settings path
  int width = 1024, height = 768;
  bool sizeGiven = false;      ///< --size was given (it wins over the remembered window size)
  bool fullscreen = false;
  std::optional<uint32_t> seed;
  std::string start;           ///< empty: the splash screen
  StoreMode store = StoreMode::Unavailable;
  std::string config;          ///< empty: kobi.conf beside the settings file
  std::string resources;       ///< empty: Resources/ beside the binary
  bool help = false;
  bool version = false;
  bool stats = false;          ///< window mode: frame time percentiles printed at exit
  std::string replay;          ///< re-simulate this recorded run and print its outcome (no settings touched)
  bool window = false;         ///< with --replay: play it back in a window at real speed
};

/// Outcome of parsing: `error` is one line when the command line is wrong (exit status 2).
struct ParseResult {
  Options options;
  std::string error;
  bool ok() const { return error.empty(); }
};

/// Parses argv[1..]; `screens` are the names --start accepts.
ParseResult parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& screens);
/// The --help text.
std::string usage();

}  // namespace host
