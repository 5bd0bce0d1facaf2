// Starting the game on the desktop: services, window or headless set-up, and the two loops.
#pragma once

#include <string>

#include "options.h"

namespace desktop {

/// Resources/ beside the running binary (found through /proc/self/exe), or, for an installed
/// PREFIX/bin/kobi, PREFIX/share/kobi/Resources.
std::string defaultResourceDir();
/// Runs the game as the options say; returns the process exit status.
int runGame(const host::Options& options);
/// --replay FILE [--window]: prints the outcome as one JSON line; 0 when it replayed.
int runReplay(const host::Options& options);

}  // namespace desktop
