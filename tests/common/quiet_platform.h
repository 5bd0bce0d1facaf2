// A platform that shares and opens nothing, and says it did: for tests of the game's own files
// and runs, where the host's services do not matter.
#pragma once

#include <string>

#include "platform.h"

class QuietPlatform : public host::Platform {
 public:
  bool shareText(const std::string&) override { return true; }
  bool openWebAddress(const std::string&) override { return true; }
};
