// Starting the game on the desktop: services, window or headless set-up, and the two loops.
#pragma once

#include <string>

#include "options.h"

namespace desktop {

/// Where the game's resources are for the binary at `binary`: Resources/ beside it (a build
/// folder), else PREFIX/share/games/kobi/Resources (installed to a home prefix) when it is there,
/// else PREFIX/share/kobi/Resources (a system install or the Debian package).
std::string resourceDirFor(const std::string& binary);
/// resourceDirFor() the running binary (found through /proc/self/exe).
std::string defaultResourceDir();
/// Runs the game as the options say; returns the process exit status.
int runGame(const host::Options& options);
/// --replay FILE [--window]: prints the outcome as one JSON line; 0 when it replayed.
int runReplay(const host::Options& options);

}  // namespace desktop
