// For the tests of the queue and the API only: a "recording" that says how its replay ends, as
// "distance=300 score=300 gun=2 ...", so those tests need no game. The shipped server replays
// the real game. fakeRecording() wraps such words in the form the game writes (the words as the
// run's settings, its seeds from all of them), so that the server takes it as a run at the door.
#pragma once

#include <functional>
#include <sstream>

#include "recording.h"
#include "verifier.h"

/// A well-formed recording by `playerKey` whose fake replay ends as `outcome` says.
inline std::string fakeRecording(const std::string& playerKey, const std::string& outcome) {
  host::Recording r;
  r.version = "test";
  r.player = playerKey;
  const size_t h = std::hash<std::string>{}(outcome);
  r.runSeed = uint32_t(h);
  r.systemSeed = uint32_t(h >> 32);
  r.width = 960;
  r.height = 640;
  std::istringstream in(outcome);
  for (std::string word; in >> word;) {
    auto eq = word.find('=');
    if (eq != std::string::npos) r.settings[word.substr(0, eq)] = std::stoi(word.substr(eq + 1));
  }
  r.steps.assign(60, 1.0f / 60);
  return host::writeRecording(r);
}

class FakeReplayer : public scores::Replayer {
 public:
  scores::Outcome replay(const std::string& recording) override {
    ++replays;
    scores::Outcome o;
    o.ok = true;
    o.version = o.replayedBy = "test";
    o.frames = 600;
    o.start = {{"cannon", 1}, {"gun", 1}, {"car", 1}, {"rocket", 1}, {"coins", 500}};
    std::map<std::string, long long> said;
    host::Recording run;
    std::string error;
    if (host::parseRecording(recording, run, error)) {
      for (const auto& [key, value] : run.settings) said[key] = value;
    } else {
      std::istringstream in(recording);
      for (std::string word; in >> word;) {
        auto eq = word.find('=');
        if (eq != std::string::npos) said[word.substr(0, eq)] = std::stoll(word.substr(eq + 1));
      }
    }
    for (const auto& [key, value] : said) {
      if (key == "distance") o.distance = value;
      else if (key == "score") o.score = value;
      else o.start[key] = value;
    }
    return o;
  }
  int replays = 0;
};
