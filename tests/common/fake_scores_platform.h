// A platform whose network and signatures are answered by the test (the shared board's client).
#pragma once

#include <deque>
#include <string>

#include "platform.h"

struct FakeRequest {
  std::string url, body;
  host::Platform::HttpDone done;
};
class FakeScoresPlatform : public host::Platform {
 public:
  bool shareText(const std::string&) override { return true; }
  bool openWebAddress(const std::string&) override { return true; }
  bool httpRequest(const std::string& url, const std::string& body, HttpDone done) override {
    requests.push_back({url, body, std::move(done)});
    return true;
  }
  bool makeKeyPair(std::string& pub, std::string& secret) override {
    ++keysMade;
    pub = std::string(63, 'a') + char('0' + keysMade);
    secret = std::string(128, 'b');
    return true;
  }
  std::string sha256Hex(const std::string& bytes) override {
    return std::string(48, '0') + std::to_string(1000000000000000ULL + std::hash<std::string>()(bytes) % 1000000000000000ULL);
  }
  std::string sign(const std::string&, const std::string& text) override { return "signed:" + std::to_string(text.size()); }
  // The public key is the seed reversed: a code's key differs from the device's own.
  bool keyPairFromSeed(const std::string& seed, std::string& pub, std::string& secret) override {
    if (seed.size() != 64) return false;
    pub.assign(seed.rbegin(), seed.rend());
    secret = seed + pub;
    return true;
  }
  // Answers the oldest request.
  void answer(int status, const std::string& body = "{}") {
    FakeRequest r = std::move(requests.front());
    requests.pop_front();
    r.done(HttpAnswer{status, body, status ? "" : "connection refused"});
  }
  std::deque<FakeRequest> requests;
  int keysMade = 0;
};

