// For the tests of the queue and the API only: a "recording" that says how its replay ends, as
// "distance=300 score=300 gun=2 ...", so those tests need no game. The shipped server replays
// the real game.
#pragma once

#include <sstream>

#include "verifier.h"

class FakeReplayer : public scores::Replayer {
 public:
  scores::Outcome replay(const std::string& recording) override {
    ++replays;
    scores::Outcome o;
    o.ok = true;
    o.version = o.replayedBy = "test";
    o.frames = 600;
    o.start = {{"cannon", 1}, {"gun", 1}, {"car", 1}, {"rocket", 1}, {"coins", 500}};
    std::istringstream in(recording);
    for (std::string word; in >> word;) {
      auto eq = word.find('=');
      if (eq == std::string::npos) continue;
      std::string key = word.substr(0, eq);
      long long value = std::stoll(word.substr(eq + 1));
      if (key == "distance") o.distance = value;
      else if (key == "score") o.score = value;
      else o.start[key] = value;
    }
    return o;
  }
  int replays = 0;
};
