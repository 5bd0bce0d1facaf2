// The desktop game's entry point: the command line, then the game.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "desktop.h"
#include "options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  host::ParseResult parsed = host::parseOptions(args, AppDelegate::screen_names());
  if (!parsed.ok()) {
    std::string line = parsed.error;
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';  // one line, whatever was typed
    std::fprintf(stderr, "kobi: %s\n", line.c_str());
    return 2;
  }
  if (parsed.options.version) {
    std::printf("kobi %s\n", KOBI_VERSION);
    return 0;
  }
  if (parsed.options.help) {
    std::fputs(host::usage().c_str(), stdout);
    return 0;
  }
  // A reader that goes away must not kill the game before its settings are flushed.
  signal(SIGPIPE, SIG_IGN);
  if (!parsed.options.replay.empty()) return desktop::runReplay(parsed.options);
  return desktop::runGame(parsed.options);
}
