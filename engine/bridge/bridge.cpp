// The message bridge: JSON building and checking with jansson, the reply queue and
// callback dispatch by name.
#include "engine/bridge/bridge.h"

#include <jansson.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace engine {
namespace {

// encode() writes both members; decode() insists on a string name but accepts a reply without the
// params member, which then yields an empty dictionary.
const char kNameMember[] = "calling_method_name";
const char kParamsMember[] = "calling_method_params";

// Drops one reference, so a JsonPtr may only hold a reference it owns. Values from
// json_object_get() are borrowed: they stay plain pointers and live only as long as their root.
struct JsonFree {
  void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// Replaces every byte that does not start a valid UTF-8 sequence with U+FFFD.
std::string validUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    size_t len = 0;
    // Lead bytes E0 and F0 raise the lower bound to refuse overlong forms (E0 80 AF), and F4
    // lowers the upper one to stop at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c < 0x80) len = 1;
    else if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) len = 3;
    else if (c == 0xED) len = 3, hi = 0x9F;  // no surrogates
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    // len is still 0 for bytes that cannot lead a sequence (80..C1, F5..FF). The length test must
    // come before the loop, which would otherwise read past the end on a cut-off sequence.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char b = p[i + k];
      ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    }
    if (ok) {
      out.append(s, i, len);
      i += len;
    } else {
      // Only one byte is skipped, so the following ones are judged afresh: E2 82 41 gives two
      // U+FFFD and then "A".
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// `j` must be a JSON string, as json_string_value() returns null for other types. The explicit
// length keeps embedded NUL bytes.
std::string stringOf(const json_t* j) { return std::string(json_string_value(j), json_string_length(j)); }

// A short, single-line excerpt of a rejected text for the log.
std::string excerpt(const std::string& s) {
  // Counts input bytes; an escaped byte takes four characters, so the result can reach 240 plus
  // the dots.
  const size_t limit = 60;
  std::string out;
  for (size_t i = 0; i < s.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (s.size() > limit) out += "...";
  return out;
}

JsonPtr parseObject(const std::string& text, std::string& error) {
  json_error_t err;
  JsonPtr root(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES | JSON_ALLOW_NUL, &err));
  if (!root) {
    error = std::string("not valid JSON (") + err.text + ")";
    return nullptr;
  }
  if (!json_is_object(root.get())) {
    error = "not a JSON object";
    return nullptr;
  }
  return root;
}

// Fills `out` from an object whose members are all strings. With `nested`, a member
// may also be an object of strings, kept as its JSON text.
bool readStrings(const json_t* obj, bool nested, Dictionary& out, std::string& error) {
  out.clear();
  const char* key;
  size_t keyLen;
  json_t* value;
  json_object_keylen_foreach(const_cast<json_t*>(obj), key, keyLen, value) {
    std::string k(key, keyLen);
    if (json_is_string(value)) {
      out[k] = stringOf(value);
    } else if (nested && json_is_object(value)) {
      Dictionary inner;
      // Passing false ends the nesting at one level. `inner` is thrown away: the call only checks
      // that all members are strings.
      if (!readStrings(value, false, inner, error)) {
        error = "parameter \"" + excerpt(k) + "\": " + error;
        return false;
      }
      // The text is allocated by jansson and must be freed here. Control characters are written as
      // escapes, so no raw NUL can cut it short.
      char* text = json_dumps(value, JSON_COMPACT);
      if (!text) {
        error = "parameter \"" + excerpt(k) + "\" cannot be written back";
        return false;
      }
      out[k] = text;
      std::free(text);
    } else {
      error = "parameter \"" + excerpt(k) + "\" is not a string";
      return false;
    }
  }
  return true;
}

}  // namespace

void Bridge::setHost(BridgeHost* host) { host_ = host; }

// Names are unique across groups: adding a name again under another group moves it there, and
// removing the first group then leaves it in place.
void Bridge::addCallback(const std::string& group, const std::string& name, BridgeCallback cb) {
  callbacks_[name] = Entry{group, std::move(cb)};
}

void Bridge::removeGroup(const std::string& group) {
  for (auto it = callbacks_.begin(); it != callbacks_.end();) {
    if (it->second.group == group)
      it = callbacks_.erase(it);
    else
      ++it;
  }
}

bool Bridge::hasCallback(const std::string& name) const { return callbacks_.count(name) != 0; }

void Bridge::send(const std::string& name, const Dictionary& params) {
  std::string json = encode(name, params);
  sent_.push_back(json);
  while (sent_.size() > kSentLimit) sent_.pop_front();
  // The host gets the local copy, already recorded, so a receive() that calls send() or takeSent()
  // cannot invalidate the text it is reading.
  if (host_) host_->receive(json);
}

void Bridge::postReply(std::string json) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  replies_.push_back(std::move(json));
}

void Bridge::deliverReplies() {
  std::vector<std::string> batch;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // The swap empties the queue under a short lock. Callbacks then run unlocked, so they can call
    // postReply() without a deadlock.
    batch.swap(replies_);
  }
  // Replies posted by the callbacks below wait for the next frame.
  for (const std::string& json : batch) {
    std::string name, error;
    Dictionary params;
    if (!decode(json, name, params, error)) {
      std::fprintf(stderr, "bridge: dropped reply: %s: %s\n", error.c_str(), excerpt(json).c_str());
      continue;
    }
    // Looked up anew for each reply, so callbacks added or removed by an earlier one in the batch
    // already count.
    auto it = callbacks_.find(name);
    if (it == callbacks_.end()) {
      std::fprintf(stderr, "bridge: dropped reply \"%s\": no callback of that name\n", excerpt(name).c_str());
      continue;
    }
    // A copy, so that a callback may remove its own group (and itself) while it runs.
    BridgeCallback cb = it->second.cb;
    // Calling an empty std::function would throw. Skipping it before the observer means that only
    // replies which reach a callback are observed.
    if (!cb) continue;
    if (replyObserver_) replyObserver_(json);
    cb(params);
  }
}

void Bridge::setReplyObserver(std::function<void(const std::string&)> observer) {
  replyObserver_ = std::move(observer);
}

std::vector<std::string> Bridge::takeSent() {
  std::vector<std::string> out(sent_.begin(), sent_.end());
  sent_.clear();
  return out;
}

std::string Bridge::encode(const std::string& name, const Dictionary& params) {
  JsonPtr root(json_object());
  // Not wrapped in a JsonPtr because the root takes over this reference when the params member is
  // set below.
  json_t* dict = json_object();
  for (const auto& kv : params) {
    // json_stringn() refuses invalid UTF-8, hence the repair first. Keys that become equal by it
    // collapse into one, the later in map order winning: "\x80" and "\x81" both turn into U+FFFD.
    std::string key = validUtf8(kv.first), value = validUtf8(kv.second);
    json_object_setn_new(dict, key.data(), key.size(), json_stringn(value.data(), value.size()));
  }
  std::string n = validUtf8(name);
  json_object_set_new(root.get(), kNameMember, json_stringn(n.data(), n.size()));
  json_object_set_new(root.get(), kParamsMember, dict);
  char* text = json_dumps(root.get(), JSON_COMPACT);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

bool Bridge::decode(const std::string& json, std::string& name, Dictionary& params, std::string& error) {
  name.clear();
  params.clear();
  JsonPtr root = parseObject(json, error);
  if (!root) return false;
  const json_t* n = json_object_get(root.get(), kNameMember);
  if (!n) {
    error = "no \"calling_method_name\"";
    return false;
  }
  if (!json_is_string(n)) {
    error = "\"calling_method_name\" is not a string";
    return false;
  }
  const json_t* p = json_object_get(root.get(), kParamsMember);
  if (p && !json_is_object(p)) {
    error = "\"calling_method_params\" is not an object";
    return false;
  }
  if (p && !readStrings(p, true, params, error)) {
    params.clear();
    return false;
  }
  // Set last, so `name` stays empty on every failure.
  name = stringOf(n);
  return true;
}

bool Bridge::decodeDictionary(const std::string& json, Dictionary& out, std::string& error) {
  out.clear();
  JsonPtr root = parseObject(json, error);
  if (!root) return false;
  // Members must all be plain strings here; a further nested object is an error. Entries read
  // before a failure are cleared, so callers never see a partial dictionary.
  if (!readStrings(root.get(), false, out, error)) {
    out.clear();
    return false;
  }
  return true;
}

Dictionary Bridge::subDictionary(const Dictionary& params, const std::string& key) {
  Dictionary out;
  auto it = params.find(key);
  std::string error;
  if (it != params.end()) decodeDictionary(it->second, out, error);
  return out;
}

}  // namespace engine
