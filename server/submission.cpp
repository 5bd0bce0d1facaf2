// Parsing and signature checks of submitted runs (libsodium's Ed25519 and SHA-256, jansson).
#include "submission.h"

#include <jansson.h>
#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "daily_calendar.h"
#include "names.h"
#include "recording.h"
#include "run_signature.h"

namespace scores {
namespace {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// sodium_bin2hex also writes a closing NUL, so the buffer gets one byte more than the digits and
// pop_back drops it again: 32 bytes take 65 characters and return 64. The digits are lowercase,
// and key comparisons and signed texts elsewhere depend on that one spelling.
std::string hex(const unsigned char* bytes, size_t n) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

// Fills `out` with exactly `n` bytes or reports failure; a 32-byte key needs 64 digits. Upper and
// lower case are both taken, so a caller that compares or signs the text has to write the bytes
// back through hex() first.
bool unhex(const char* text, unsigned char* out, size_t n) {
  size_t len = strlen(text), got = 0;
  if (len != n * 2) return false;
  for (size_t i = 0; i < len; ++i)
    if (!isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return sodium_hex2bin(out, n, text, len, nullptr, &got, nullptr) == 0 && got == n;
}

// The pointer belongs to the JSON tree and dies with it, so callers keep the root alive while they
// use it. A missing member, one of another type and an `obj` that is no object all give nullptr.
const char* stringMember(json_t* obj, const char* key) {
  json_t* v = json_object_get(obj, key);
  return json_is_string(v) ? json_string_value(v) : nullptr;
}

// Leaves `out` as it was on failure. A number written as a real, such as 12.0, is no integer to
// jansson and fails too.
bool integerMember(json_t* obj, const char* key, long long& out) {
  json_t* v = json_object_get(obj, key);
  if (!json_is_integer(v)) return false;
  out = json_integer_value(v);
  return true;
}

Parsed refuse(int status, std::string reason) { return Parsed{std::nullopt, Refusal{status, std::move(reason)}}; }

}  // namespace

// sodium_init gives 1 when the library was started before, which counts as success here, so a
// repeated call does no harm. A negative result means it cannot be used at all.
bool initCrypto() {
  if (sodium_init() < 0) {
    std::fprintf(stderr, "kobi-scores: libsodium cannot start\n");
    return false;
  }
  return true;
}

std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hex(digest, sizeof digest);
}

// The text a run's signature covers. submissionBody signs it and parseSubmission rebuilds it from
// what arrived, so both have to pass the same spelling of each part: lowercase hex, and the name
// as typed rather than cleaned.
std::string signedText(const std::string& keyHex, const std::string& typedName, const Claim& claim,
                       const std::string& recordingHashHex, const std::string& segmentsDigestHex) {
  return host::signedRunText(keyHex, typedName, claim.distance, claim.score, recordingHashHex, segmentsDigestHex);
}

// On false neither output has been touched. The fingerprint hashes the version and seeds lines but
// leaves the player out, so the same seeds played under two keys with one version give the same
// value.
bool recordingHeader(const std::string& recording, std::string& player, std::string& fingerprint) {
  // "kobi-run 2", "version V", "player K", "seeds A B": the first four lines, looked at only.
  std::string lines[4];
  size_t at = 0;
  for (std::string& line : lines) {
    const size_t end = recording.find('\n', at);
    // The length limit keeps bytes that are no recording from being copied as one huge "line".
    if (end == std::string::npos || end - at > 200) return false;
    line = recording.substr(at, end - at);
    at = end + 1;
  }
  bool readFormat = false;
  // Any format from the oldest readable one to the current one will do; the whole line has to
  // match, so a trailing space or carriage return fails.
  for (int f = host::kOldestRecordingFormat; f <= host::kRecordingFormat; ++f)
    readFormat = readFormat || lines[0] == "kobi-run " + std::to_string(f);
  if (!readFormat || lines[1].rfind("version ", 0) != 0 || lines[2].rfind("player ", 0) != 0 ||
      lines[3].rfind("seeds ", 0) != 0)
    return false;
  // "player " is 7 characters, so the rest of the line is the key.
  player = lines[2].substr(7);
  fingerprint = sha256Hex("kobi-run\n" + lines[1] + "\n" + lines[3] + "\n");
  return true;
}

// The date text of a daily run as written, unchecked, or "" for any other recording. Reading ends
// at the settings line, so a "daily " line further down in the recording's data does not count.
std::string dailyDateOf(const std::string& recording) {
  // The header is a dozen short lines; the settings end it.
  size_t at = 0;
  for (int n = 0; n < 16; ++n) {
    const size_t end = recording.find('\n', at);
    if (end == std::string::npos || end - at > 200) return "";
    const std::string line = recording.substr(at, end - at);
    if (line.rfind("settings ", 0) == 0) return "";
    if (line.rfind("daily ", 0) == 0) return line.substr(6);
    at = end + 1;
  }
  return "";
}

Parsed parseSubmission(const std::string& body) {
  // The size is checked before parsing, so an oversized body costs no JSON tree.
  if (body.size() > kMaxBodyBytes) return refuse(413, "the submission is too large");
  json_error_t error;
  // A body naming a member twice is refused, which leaves no doubt about which of two values was
  // signed.
  Json root(json_loadb(body.data(), body.size(), JSON_REJECT_DUPLICATES, &error), json_decref);
  if (!root || !json_is_object(root.get())) return refuse(400, "the submission is not a JSON object");
  json_t* player = json_object_get(root.get(), "player");
  json_t* claim = json_object_get(root.get(), "claim");
  // These pointers reach into `root`, which lives to the end of the function.
  const char* keyHex = player ? stringMember(player, "key") : nullptr;
  const char* name = player ? stringMember(player, "name") : nullptr;
  const char* recording64 = stringMember(root.get(), "recording");
  const char* signatureHex = stringMember(root.get(), "signature");
  Submission s;
  // The lookups above give null on a value that is no object, so the kinds can all be checked
  // together here.
  if (!json_is_object(player) || !json_is_object(claim) || !keyHex || !name || !recording64 || !signatureHex ||
      !integerMember(claim, "distance", s.claim.distance) || !integerMember(claim, "score", s.claim.score))
    return refuse(400, "the submission lacks a member or has one of the wrong kind");

  unsigned char key[crypto_sign_PUBLICKEYBYTES], signature[crypto_sign_BYTES];
  if (!unhex(keyHex, key, sizeof key)) return refuse(400, "the player's key is not 32 bytes of hex");
  if (!unhex(signatureHex, signature, sizeof signature))
    return refuse(400, "the signature is not 64 bytes of hex");
  if (s.claim.distance < 0 || s.claim.distance > kMaxDistance || s.claim.score < 0 ||
      s.claim.score > kMaxDistance)
    return refuse(400, "the claimed distance or score is out of range");

  // jansson refuses an escaped NUL inside a string unless told otherwise, so strlen sees the whole
  // text.
  size_t encoded = strlen(recording64);
  // A rough limit on the text before decoding, rounded up: with a maximum of 9 bytes it would let
  // 16 characters through, which may hold 12 bytes. The exact check on the decoded size follows
  // below.
  if (encoded > kMaxRecordingBytes / 3 * 4 + 4) return refuse(413, "the recording is too large");
  auto recording = fromBase64(std::string(recording64, encoded));
  if (!recording) return refuse(400, "the recording is not base64");
  s.recording = std::move(*recording);
  if (s.recording.empty()) return refuse(400, "the recording is empty");
  if (s.recording.size() > kMaxRecordingBytes) return refuse(413, "the recording is too large");

  // From here on the key is the lowercase form of the decoded bytes, whatever case the client
  // sent.
  s.key = hex(key, sizeof key);
  // The hash is of the decoded bytes, not of the base64 text.
  s.hash = sha256Hex(s.recording);
  // A run is its player's: the key it was recorded under (and its hashes bound to) is theirs.
  // Bytes that are no recording at all are left to the replay to refuse.
  std::string recordedBy;
  // The call also fills in s.fingerprint when the header can be read; otherwise the fingerprint
  // stays unset and the owner is not compared.
  if (recordingHeader(s.recording, recordedBy, s.fingerprint) && recordedBy != s.key)
    return refuse(400, "the recording is another player's run");  // a 400 the client sets aside
  if (const std::string date = dailyDateOf(s.recording); !date.empty()) {
    const std::optional<long long> day = host::daily::dayNamed(date);
    if (!day) return refuse(400, "the daily run's date is not a date");
    s.daily = *day;
    // Every player drives the day's seeds: the same run is the same recording of one player.
    s.fingerprint = sha256Hex("kobi-daily\n" + s.key + "\n" + s.hash + "\n");
  }
  // The member may be missing, which means the same as an empty list.
  if (json_t* segments = json_object_get(root.get(), "segments")) {
    if (!json_is_array(segments)) return refuse(400, "the segments are not a list");
    if (json_array_size(segments) > kMaxSegments)
      return refuse(413, "more than " + std::to_string(kMaxSegments) + " segments before one run");
    size_t total = 0;
    for (size_t i = 0; i < json_array_size(segments); ++i) {
      json_t* item = json_array_get(segments, i);
      auto segment = json_is_string(item) ? fromBase64(json_string_value(item)) : std::nullopt;
      if (!segment || segment->empty()) return refuse(400, "a segment is not base64");
      // The sum is checked after each segment, so decoding stops at the first one that passes the
      // limit instead of after the whole list.
      total += segment->size();
      if (total > kMaxSegmentsBytes) return refuse(413, "the segments are too large");
      std::string by, print;
      if (recordingHeader(*segment, by, print) && by != s.key) return refuse(400, "a segment is another player's");
      s.segments.push_back(std::move(*segment));
    }
  }
  // The name goes in as sent, because that is what the player signed; cleaning it first would make
  // the signature fail whenever cleaning changes something.
  std::string text = signedText(s.key, name, s.claim, s.hash, host::segmentsDigest(s.segments));
  if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                  key) != 0)
    return refuse(401, "the signature does not match the player's key");
  // The name is cleaned after the signature has been checked, and a name with nothing left is
  // refused.
  s.name = cleanName(name);
  if (s.name.empty()) return refuse(400, "the name is empty");
  if (s.daily >= 0 && !s.segments.empty())
    return refuse(400, "a daily run is no part of the player's history and carries no segments");
  return Parsed{std::move(s), Refusal{0, ""}};
}

// The encoded length counts the closing NUL: 4 bytes need 9 characters of buffer and return 8.
std::string toBase64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

// The buffer is rounded up, 8 characters getting 9 bytes though they hold 6 at most, and is cut to
// the decoded length at the end. Given an end pointer, sodium_base642bin may succeed although it
// stopped early, so the comparison with the end of the text is what refuses trailing characters.
// Empty text decodes to an empty string, not to nullopt, so callers check for that themselves.
std::optional<std::string> fromBase64(const std::string& text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t decoded = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &decoded, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(decoded);
  return out;
}

// Both halves come back as hex; the raw secret is wiped from the stack, by a call the compiler may
// not drop.
KeyPair makeKeyPair() {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  KeyPair keys{hex(pk, sizeof pk), hex(sk, sizeof sk)};
  sodium_memzero(sk, sizeof sk);
  return keys;
}

namespace {

// What a signed, dated request checks alike: the key and the signature in hex, the signature of
// the text made from the key (as hex) and the date, and the date near the server's clock.
// `what` names the request in the refusals; `keyOut` is the key as the server writes it.
Refusal checkSigned(const std::string& keyHex, const char* signatureHex, long long when, long long now,
                    const std::function<std::string(const std::string& keyHex)>& textFor,
                    const std::string& what, std::string& keyOut) {
  unsigned char key[crypto_sign_PUBLICKEYBYTES], signature[crypto_sign_BYTES];
  if (!unhex(keyHex.c_str(), key, sizeof key)) return {400, "the player's key is not 32 bytes of hex"};
  if (!unhex(signatureHex, signature, sizeof signature)) return {400, "the signature is not 64 bytes of hex"};
  // Set before the signature is checked, because the text is made from it; callers go by the
  // status, not by whether the key is filled in.
  keyOut = hex(key, sizeof key);
  const std::string text = textFor(keyOut);
  if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                  key) != 0)
    return {401, "the signature does not match the player's key"};
  // Both limits are inclusive. The margin is added to the server's own time rather than subtracted
  // from `when`, which comes from the request and could overflow at extreme values.
  if (when < now - kRenameSkew || when > now + kRenameSkew)
    return {400, what + " is too old or from a clock far off"};
  return {0, ""};
}

// The signature of `text` by the key pair's secret key, as hex; "" when the secret is not hex.
std::string signatureHex(const KeyPair& keys, const std::string& text) {
  unsigned char sk[crypto_sign_SECRETKEYBYTES], signature[crypto_sign_BYTES];
  if (!unhex(keys.secretHex.c_str(), sk, sizeof sk)) return "";
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(), sk);
  sodium_memzero(sk, sizeof sk);
  return hex(signature, sizeof signature);
}

// A null body, as json_pack gives on failure, becomes "". The text is jansson's malloc'd copy and
// is freed here.
std::string dumped(json_t* body) {
  char* text = body ? json_dumps(body, JSON_COMPACT) : nullptr;
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

}  // namespace

// The counterpart of parseSubmission: it signs the name as given, and keys.publicHex has to be
// lowercase, since the server rebuilds the text from its own lowercase form. Returns "" when the
// secret key is not hex or the body cannot be built, for instance from a name that is not UTF-8.
std::string submissionBody(const KeyPair& keys, const std::string& name, const Claim& claim,
                           const std::string& recording, const std::vector<std::string>& segments) {
  const std::string signature = signatureHex(
      keys, signedText(keys.publicHex, name, claim, sha256Hex(recording), host::segmentsDigest(segments)));
  if (signature.empty()) return "";
  std::string recording64 = toBase64(recording);
  Json root(
      json_pack("{s:{s:s,s:s},s:{s:I,s:I},s:s,s:s}", "player", "key", keys.publicHex.c_str(), "name",
                name.c_str(), "claim", "distance", json_int_t(claim.distance), "score",
                json_int_t(claim.score), "recording", recording64.c_str(), "signature", signature.c_str()),
      json_decref);
  if (!root) return "";
  // Without segments the member is left out. The signature still holds, because the server then
  // takes the digest of an empty list as well.
  if (!segments.empty()) {
    json_t* list = json_array();
    // The _new calls take over the reference they are given, so neither the strings nor the list
    // are released here.
    for (const std::string& segment : segments) json_array_append_new(list, json_string(toBase64(segment).c_str()));
    json_object_set_new(root.get(), "segments", list);
  }
  return dumped(root.get());
}

// Checks size, then members, then key, signature and date through checkSigned, and cleans the name
// last. The signed date goes along in the result, since Store::rename orders changes by it.
ParsedRename parseRename(const std::string& keyHex, const std::string& body, long long now) {
  auto refuse = [](int status, std::string reason) { return ParsedRename{std::nullopt, Refusal{status, std::move(reason)}}; };
  if (body.size() > 4096) return refuse(413, "the name change is too large");
  Json root(json_loadb(body.data(), body.size(), JSON_REJECT_DUPLICATES, nullptr), json_decref);
  const char* name = root ? stringMember(root.get(), "name") : nullptr;
  const char* signatureHex = root ? stringMember(root.get(), "signature") : nullptr;
  json_t* at = root ? json_object_get(root.get(), "at") : nullptr;
  if (!name || !signatureHex || !json_is_integer(at))
    return refuse(400, "the name change lacks a member or has one of the wrong kind");
  const long long when = json_integer_value(at);
  std::string key;
  // The function runs inside checkSigned, while `root` still holds `name`, so capturing by
  // reference is fine. It signs over the raw name, as in parseSubmission.
  Refusal refusal = checkSigned(
      keyHex, signatureHex, when, now,
      [&](const std::string& k) { return host::signedNameText(k, name, when); }, "the name change", key);
  if (refusal.status) return ParsedRename{std::nullopt, std::move(refusal)};
  Rename r{key, cleanName(name), when};
  if (r.name.empty()) return refuse(400, "the name is empty");
  return ParsedRename{std::move(r), Refusal{0, ""}};
}

// Status 0 means accepted. It works like parseRename, but the signed text is that of a progress
// request, and the key checkSigned writes is dropped, as the caller has the key already.
Refusal checkProgressRequest(const std::string& keyHex, const std::string& body, long long now) {
  if (body.size() > 4096) return {413, "the request is too large"};
  Json root(json_loadb(body.data(), body.size(), JSON_REJECT_DUPLICATES, nullptr), json_decref);
  const char* signatureHex = root ? stringMember(root.get(), "signature") : nullptr;
  json_t* at = root ? json_object_get(root.get(), "at") : nullptr;
  if (!signatureHex || !json_is_integer(at))
    return {400, "the request lacks a member or has one of the wrong kind"};
  const long long when = json_integer_value(at);
  std::string key;
  return checkSigned(
      keyHex, signatureHex, when, now,
      [&](const std::string& k) { return host::signedProgressText(k, when); }, "the request", key);
}

// Builds what checkProgressRequest reads; the key is not in the body and has to reach the server
// beside it.
std::string progressRequestBody(const KeyPair& keys, long long at) {
  const std::string signature = signatureHex(keys, host::signedProgressText(keys.publicHex, at));
  if (signature.empty()) return "";
  Json body(json_pack("{s:I,s:s}", "at", json_int_t(at), "signature", signature.c_str()), json_decref);
  return dumped(body.get());
}

// Builds what parseRename reads. `at` is both signed and sent, so the two have to be the same
// value.
std::string renameBody(const KeyPair& keys, const std::string& name, long long at) {
  const std::string signature = signatureHex(keys, host::signedNameText(keys.publicHex, name, at));
  Json body(
      json_pack("{s:s,s:I,s:s}", "name", name.c_str(), "at", json_int_t(at), "signature", signature.c_str()),
      json_decref);
  return dumped(body.get());
}

}  // namespace scores
