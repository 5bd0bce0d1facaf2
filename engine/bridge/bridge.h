// The message bridge to the host side (desktop services, a browser, a phone...):
// named messages out as JSON text, named callbacks for the host's replies.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

using Dictionary = std::map<std::string, std::string>;
using BridgeCallback = std::function<void(const Dictionary& params)>;

/// The host side of the bridge (desktop services, a browser, a phone...). Receives each message as JSON text.
class BridgeHost {
 public:
  virtual ~BridgeHost() = default;
  virtual void receive(const std::string& json) = 0;
};

/// Named messages to the host and named callbacks for its replies, grouped so a screen can drop its own.
///
/// Wire form, both ways: {"calling_method_name": NAME, "calling_method_params": {KEY: STRING, ...}}.
/// A parameter of a reply may itself be an object of strings (a store's "coins_dictionary"):
/// it arrives as that object's JSON text, to be opened with decodeDictionary() or subDictionary().
class Bridge {
 public:
  void setHost(BridgeHost* host);                     // may be null: messages are then only recorded
  void addCallback(const std::string& group, const std::string& name, BridgeCallback cb); // replaces a same-named one
  void removeGroup(const std::string& group);         // every callback of that group
  bool hasCallback(const std::string& name) const;
  void send(const std::string& name, const Dictionary& params);   // builds the JSON, hands it to the host
  void postReply(std::string json);                   // any thread: queued
  void deliverReplies();                              // engine thread, start of the frame: parse and dispatch the queue
  std::vector<std::string> takeSent();                // JSON texts sent since the last call (automation and tests)
  /// Told each reply's text just before its callback runs (recording a run); empty: nobody.
  void setReplyObserver(std::function<void(const std::string& json)> observer);

  /// One message as JSON text. Bytes that are not valid UTF-8 become U+FFFD (JSON carries only UTF-8).
  static std::string encode(const std::string& name, const Dictionary& params);
  /// Parses a reply; false with a reason in `error` when it is not a valid reply.
  static bool decode(const std::string& json, std::string& name, Dictionary& params, std::string& error);
  /// Parses a JSON object of strings (a nested parameter); false with a reason when it is not one.
  static bool decodeDictionary(const std::string& json, Dictionary& out, std::string& error);
  /// The nested dictionary under `key`; empty when it is missing or not an object of strings.
  static Dictionary subDictionary(const Dictionary& params, const std::string& key);

  /// Sent texts kept for takeSent() when nobody takes them; older ones are dropped.
  static constexpr size_t kSentLimit = 1024;

 private:
  struct Entry {
    std::string group;
    BridgeCallback cb;
  };
  BridgeHost* host_ = nullptr;
  std::map<std::string, Entry> callbacks_;
  std::deque<std::string> sent_;
  std::function<void(const std::string&)> replyObserver_;
  std::mutex queueMutex_;                             // guards replies_ only
  std::vector<std::string> replies_;
};

}  // namespace engine
