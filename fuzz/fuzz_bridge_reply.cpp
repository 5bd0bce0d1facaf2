// Fuzz target: arbitrary bytes as a host reply, through the queue and dispatch, with
// callbacks that drop their own group, post and send more, and open nested dictionaries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/bridge/bridge.h"

using engine::Bridge;
using engine::Dictionary;

namespace {

// Whatever decode accepts must survive encode and decode again unchanged.
void checkRoundTrip(const std::string& json) {
  std::string name, error, name2;
  Dictionary params, params2;
  if (!Bridge::decode(json, name, params, error)) return;
  if (!Bridge::decode(Bridge::encode(name, params), name2, params2, error) || name2 != name || params2 != params)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  checkRoundTrip(input);
  Dictionary nested;
  std::string error;
  Bridge::decodeDictionary(input, nested, error);

  Bridge bridge;
  int calls = 0;
  bridge.addCallback("HelloWorldSelectors", "sharing", [&](const Dictionary& p) {
    ++calls;
    bridge.removeGroup("HelloWorldSelectors");  // a screen replaced from its own callback
    bridge.send("sharing", p);
  });
  bridge.addCallback("HelloWorldSelectors", "purchase_coins", [&](const Dictionary& p) {
    ++calls;
    Dictionary inner = Bridge::subDictionary(p, "coins_dictionary");
    if (inner.count("status")) bridge.postReply(Bridge::encode("sharing", inner));
  });
  bridge.addCallback("Other", "", [&](const Dictionary&) { ++calls; });
  bridge.postReply(input);
  bridge.postReply(input);
  bridge.deliverReplies();
  bridge.deliverReplies();
  bridge.takeSent();
  return 0;
}
