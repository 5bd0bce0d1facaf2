// Tests of the message bridge: the JSON form, malformed replies, callback groups
// and the reply queue.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/bridge/bridge.h"

using engine::Bridge;
using engine::Dictionary;

namespace {

// Both directions of the bridge are tested. Outwards, encode() makes JSON from a name and a
// dictionary, and send() records that text for takeSent() and hands it to the host if one is set.
// Inwards, postReply() only queues; deliverReplies() later decodes the queued texts and calls the
// callback registered under the name, or drops the reply with one line on stderr. Callbacks are
// found by name but removed by group. The BridgeTest fixture listens for "sharing" and collects
// the parameters in shared.
int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Keeps the texts it receives in order. The bridge is given its address only, so the test owns it.
struct RecordingHost : engine::BridgeHost {
  std::vector<std::string> got;
  void receive(const std::string& json) override { got.push_back(json); }
};

TEST(BridgeEncode, WireFormIsOneObjectWithNameAndParams) {
  // The text is compared exactly, so key order and the absence of spaces count too. Without
  // parameters the second key stays, with an empty object.
  EXPECT_EQ(Bridge::encode("sharing", {{"to_be_called", "sharing"}, {"url", "1234"}}),
            R"({"calling_method_name":"sharing","calling_method_params":{"to_be_called":"sharing","url":"1234"}})");
  EXPECT_EQ(Bridge::encode("leader_board", {}),
            R"({"calling_method_name":"leader_board","calling_method_params":{}})");
}

TEST(BridgeEncode, OddStringsRoundTrip) {
  // The length 3 is needed for the string with a zero byte: built from the literal alone it would
  // end after the "a".
  const std::vector<std::pair<std::string, Dictionary>> cases = {
      {"", {}},
      {"empty", {{"", ""}}},
      {"quotes", {{"q\"k\"", "say \"hi\"\\ /"}, {"'", "'single'"}}},
      {"unicode", {{"clé", "héllo ✓ 🚗"}, {"日本", "語"}}},
      {"control", {{"nl", "a\nb\tc\r\x01"}, {"nul", std::string("a\0b", 3)}}},
      {"html", {{"x", "</script><!--"}}},
      {std::string(300, 'n'), {{"long", std::string(10000, 'v')}}},
  };
  for (const auto& c : cases) {
    std::string json = Bridge::encode(c.first, c.second);
    std::string name, error;
    Dictionary params;
    // Stops at the first failure, since name and params mean nothing when decoding fails.
    ASSERT_TRUE(Bridge::decode(json, name, params, error)) << json << ": " << error;
    EXPECT_EQ(name, c.first);
    EXPECT_EQ(params, c.second) << json;
  }
}

TEST(BridgeEncode, InvalidUtf8BecomesReplacementCharacter) {
  std::string json = Bridge::encode("m\xff", {{"k\xc3", "a\xed\xa0\x80z"}});  // stray byte, cut sequence, surrogate
  std::string name, error;
  Dictionary params;
  ASSERT_TRUE(Bridge::decode(json, name, params, error)) << error;
  EXPECT_EQ(name, "m\xEF\xBF\xBD");
  // One replacement character, EF BF BD, stands for each bad byte: the cut sequence in the key
  // gives one and the three bytes of the surrogate give three. The valid "a" and "z" around them
  // stay.
  EXPECT_EQ(params, (Dictionary{{"k\xEF\xBF\xBD", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"}}));
}

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge.addCallback("HelloWorldSelectors", "sharing", [this](const Dictionary& p) { shared.push_back(p); });
  }
  // Delivers the queue and returns what went to stderr.
  std::string deliver() {
    // Only this delivery is captured, so the returned text can be counted as the lines of one
    // queue run.
    testing::internal::CaptureStderr();
    bridge.deliverReplies();
    return testing::internal::GetCapturedStderr();
  }
  Bridge bridge;
  // The parameters of the "sharing" replies delivered so far, in order of delivery.
  std::vector<Dictionary> shared;
};

TEST_F(BridgeTest, MalformedRepliesAreDroppedWithOneLineEach) {
  // Parameters may be missing, and a value may be a string or a dictionary of strings. Null,
  // lists, numbers and a second level of nesting are refused. Many rows name "sharing" on purpose:
  // a decoder that let them pass would call the fixture's callback and fill shared.
  const std::vector<std::string> bad = {
      "",
      "not json",
      R"({"calling_method_name":"sharing")",                                  // cut short
      R"({"calling_method_name":"sharing","calling_method_params":{}} x)",   // trailing bytes
      R"(["sharing"])",
      R"("sharing")",
      "42",
      "null",
      R"({})",
      R"({"calling_method_params":{}})",
      R"({"calling_method_name":7})",
      R"({"calling_method_name":null})",
      R"({"calling_method_name":["sharing"]})",
      R"({"calling_method_name":"sharing","calling_method_params":["a"]})",
      R"({"calling_method_name":"sharing","calling_method_params":"a=b"})",
      R"({"calling_method_name":"sharing","calling_method_params":null})",
      R"({"calling_method_name":"sharing","calling_method_params":{"status":1}})",
      R"({"calling_method_name":"sharing","calling_method_params":{"status":true}})",
      R"({"calling_method_name":"sharing","calling_method_params":{"status":null}})",
      R"({"calling_method_name":"sharing","calling_method_params":{"a":["1"]}})",
      R"({"calling_method_name":"sharing","calling_method_params":{"d":{"status":1}}})",
      R"({"calling_method_name":"sharing","calling_method_params":{"d":{"e":{"f":"1"}}}})",
      // Duplicate keys are ambiguous: rejected even when the last value names a callback.
      R"({"calling_method_name":"other","calling_method_name":"sharing"})",
      R"({"calling_method_name":"sharing","calling_method_params":{"url":"1","url":"2"}})",
      R"({"calling_method_name":"nobody_listens","calling_method_params":{}})",
      std::string("{\"calling_method_name\":\"sha\xff\"}"),                 // invalid UTF-8
      std::string(100000, '['),                                            // deep nesting
  };
  for (const std::string& json : bad) {
    bridge.postReply(json);
    std::string err = deliver();
    // Only the first 80 characters are shown, which keeps the text of 100000 brackets out of a
    // failure message.
    EXPECT_EQ(lines(err), 1) << json.substr(0, 80) << " gave: " << err;
    // rfind from position 0 can match only at the start, so this checks the prefix of the line.
    EXPECT_EQ(err.rfind("bridge: dropped reply", 0), 0u) << err;
    EXPECT_TRUE(shared.empty()) << json.substr(0, 80);
  }
  // The bridge still works after all of that.
  bridge.postReply(R"({"calling_method_name":"sharing","calling_method_params":{"url":"5"}})");
  EXPECT_EQ(deliver(), "");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0], (Dictionary{{"url", "5"}}));
}

// Leaving the parameters out is allowed, whereas an explicit null is refused as malformed.
TEST_F(BridgeTest, MissingParamsGiveAnEmptyDictionary) {
  bridge.postReply(R"({"calling_method_name":"sharing"})");
  EXPECT_EQ(deliver(), "");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_TRUE(shared[0].empty());
}

TEST_F(BridgeTest, NestedDictionaryArrivesAsTextThatOpensAgain) {
  Dictionary got;
  bridge.addCallback("g", "purchase_coins", [&](const Dictionary& p) { got = p; });
  struct Case {
    std::string reply;
    std::string status;  // what subDictionary(params, "coins_dictionary")["status"] gives
  };
  // A nested object reaches the callback as JSON text, the same form as a value that was sent as
  // text, so subDictionary() opens both. Text that is no dictionary, an empty object and a missing
  // key all give an empty dictionary, and looking up "status" in that yields an empty string.
  const std::vector<Case> cases = {
      {R"({"calling_method_name":"purchase_coins","calling_method_params":{"coins_dictionary":{"status":"1"}}})", "1"},
      {R"({"calling_method_name":"purchase_coins","calling_method_params":{"coins_dictionary":"{\"status\":\"0\"}"}})", "0"},
      {R"({"calling_method_name":"purchase_coins","calling_method_params":{"coins_dictionary":"garbage"}})", ""},
      {R"({"calling_method_name":"purchase_coins","calling_method_params":{"coins_dictionary":{}}})", ""},
      {R"({"calling_method_name":"purchase_coins","calling_method_params":{}})", ""},
  };
  for (const Case& c : cases) {
    // The callback must overwrite this entry. If it were not called, the empty results in the
    // later rows would pass unnoticed.
    got = {{"stale", "x"}};
    bridge.postReply(c.reply);
    EXPECT_EQ(deliver(), "") << c.reply;
    EXPECT_EQ(got.count("stale"), 0u);
    Dictionary inner = Bridge::subDictionary(got, "coins_dictionary");
    EXPECT_EQ(inner["status"], c.status) << c.reply;
  }
}

TEST_F(BridgeTest, RepliesWaitForDeliveryAndKeepTheirOrder) {
  for (int i = 0; i < 3; ++i)
    bridge.postReply(Bridge::encode("sharing", {{"n", std::to_string(i)}}));
  // Posting alone calls nothing; the callbacks run inside the delivery.
  EXPECT_TRUE(shared.empty());
  deliver();
  ASSERT_EQ(shared.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shared[i].at("n"), std::to_string(i));
  deliver();
  EXPECT_EQ(shared.size(), 3u);  // delivered once only
}

TEST_F(BridgeTest, ReplyPostedByACallbackWaitsForTheNextDelivery) {
  int calls = 0;
  // The callback answers its own name. If a delivery also took replies posted while it ran, it
  // would never come to an end.
  bridge.addCallback("g", "echo", [&](const Dictionary&) {
    ++calls;
    bridge.postReply(Bridge::encode("echo", {}));
    bridge.send("again", {});
  });
  bridge.postReply(Bridge::encode("echo", {}));
  deliver();
  EXPECT_EQ(calls, 1);
  deliver();
  EXPECT_EQ(calls, 2);
  // Sending from within a callback works too: one text for each of the two runs.
  EXPECT_EQ(bridge.takeSent().size(), 2u);
}

TEST_F(BridgeTest, RepliesFromOtherThreadsAllArrive) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      // Four threads post to the same queue at once, so postReply() has to guard it; an unguarded
      // queue could lose entries or be corrupted.
      for (int i = 0; i < 250; ++i) bridge.postReply(Bridge::encode("sharing", {{"t", std::to_string(t)}}));
    });
  // All threads have finished before the delivery, so one call must find the full 4 * 250 = 1000
  // replies, and shared is written without threads competing for it.
  for (auto& th : threads) th.join();
  deliver();
  EXPECT_EQ(shared.size(), 1000u);
}

TEST_F(BridgeTest, RemoveGroupDropsOnlyThatGroup) {
  int other = 0;
  bridge.addCallback("HelloWorldSelectors", "purchase_coins", [](const Dictionary&) {});
  bridge.addCallback("Overlay", "notice", [&](const Dictionary&) { ++other; });
  bridge.removeGroup("HelloWorldSelectors");
  EXPECT_FALSE(bridge.hasCallback("sharing"));
  EXPECT_FALSE(bridge.hasCallback("purchase_coins"));
  EXPECT_TRUE(bridge.hasCallback("notice"));
  bridge.postReply(Bridge::encode("sharing", {}));
  bridge.postReply(Bridge::encode("notice", {}));
  // "notice" is delivered silently; the one line is for "sharing", which has no listener any more.
  EXPECT_EQ(lines(deliver()), 1);  // the reply to the removed screen
  EXPECT_TRUE(shared.empty());
  EXPECT_EQ(other, 1);
}

TEST_F(BridgeTest, SameNameReplacesTheCallbackAndItsGroup) {
  int second = 0;
  // A name has one callback, so this takes the place of the fixture's and moves "sharing" to the
  // group "Store".
  bridge.addCallback("Store", "sharing", [&](const Dictionary&) { ++second; });
  bridge.removeGroup("HelloWorldSelectors");  // the old owner is gone, the new one stays
  EXPECT_TRUE(bridge.hasCallback("sharing"));
  bridge.postReply(Bridge::encode("sharing", {}));
  deliver();
  EXPECT_TRUE(shared.empty());
  EXPECT_EQ(second, 1);
}

TEST_F(BridgeTest, CallbackMayRemoveItsOwnGroup) {
  // The captured state is only owned by the callback: using it after removal would be a
  // use after free, which the sanitizer builds catch.
  auto screen = std::make_shared<std::vector<std::string>>();
  // Watches the state without owning it, so the test can tell when the last owner has let go.
  std::weak_ptr<std::vector<std::string>> alive = screen;
  bridge.addCallback("Screen", "purchase_coins", [this, screen](const Dictionary& p) {
    // This removes the callback that is running. The bridge has to hold on to it until it returns,
    // because the next line still uses the captured screen.
    bridge.removeGroup("Screen");
    screen->push_back(p.count("n") ? p.at("n") : "");
    bridge.postReply(Bridge::encode("sharing", {}));
  });
  // The copy captured by the callback is now the only owner.
  screen.reset();
  bridge.postReply(Bridge::encode("purchase_coins", {{"n", "1"}}));
  bridge.postReply(Bridge::encode("purchase_coins", {{"n", "2"}}));  // arrives after the screen is gone
  // The first reply removes the group, so the second, already queued, finds no listener and gives
  // the one line. The "sharing" reply posted meanwhile is left for the next delivery.
  std::string err = deliver();
  EXPECT_FALSE(bridge.hasCallback("purchase_coins"));
  // Once the callback has returned, the bridge keeps no copy of it, and the captured state is
  // gone.
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(lines(err), 1) << err;
  deliver();
  EXPECT_EQ(shared.size(), 1u);  // what the callback posted still arrives
}

TEST_F(BridgeTest, SendHandsTheJsonToTheHostAndRecordsIt) {
  const Dictionary params = {{"to_be_called", "report_score"}, {"score", "812"}};
  const std::string expected = Bridge::encode("report_score", params);
  bridge.send("report_score", params);  // no host yet: only recorded
  RecordingHost host;
  bridge.setHost(&host);
  bridge.send("report_score", params);
  // The first text was sent before there was a host, and setting one does not hand over earlier
  // texts.
  EXPECT_EQ(host.got, std::vector<std::string>{expected});
  EXPECT_EQ(bridge.takeSent(), (std::vector<std::string>{expected, expected}));
  EXPECT_TRUE(bridge.takeSent().empty());
  // The host is a local variable and the fixture's bridge outlives it, so it is detached before it
  // goes. The send below must then not reach it.
  bridge.setHost(nullptr);
  bridge.send("x", {});
  EXPECT_EQ(host.got.size(), 1u);
}

TEST_F(BridgeTest, UnclaimedSentTextsAreCapped) {
  // Ten more than the limit are sent without being taken. The list stays at the limit and its last
  // entry is the last one sent, number limit + 9, so new texts are not the ones refused.
  for (size_t i = 0; i < Bridge::kSentLimit + 10; ++i) bridge.send("m", {{"i", std::to_string(i)}});
  auto sent = bridge.takeSent();
  ASSERT_EQ(sent.size(), Bridge::kSentLimit);
  EXPECT_EQ(sent.back(), Bridge::encode("m", {{"i", std::to_string(Bridge::kSentLimit + 9)}}));
}

}  // namespace
