// A submitted run as the API receives it: the recording, who drove it, what they claim, and the
// player's Ed25519 signature over all of it. Parsing checks everything that can be checked
// without replaying; the replay decides the rest.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scores {

constexpr size_t kMaxRecordingBytes = 2u << 20;  ///< a recording's size at most (decoded)
constexpr size_t kMaxSegments = 256;             ///< segments before a run in one submission at most
constexpr size_t kMaxSegmentsBytes = 4u << 20;   ///< their bytes together at most (decoded)
/// The POST body at most.
constexpr size_t kMaxBodyBytes = (kMaxRecordingBytes + kMaxSegmentsBytes) * 4 / 3 + kMaxSegments * 8 + 4096;
constexpr long long kMaxDistance = 10'000'000;   ///< metres; far beyond any run a person drives

struct Claim {
  long long distance = 0;  ///< metres the run ended at
  long long score = 0;
};

struct Submission {
  std::string key;        ///< the player's public key, 64 lower-case hex digits
  std::string name;       ///< cleaned (cleanName)
  Claim claim;
  std::string recording;  ///< the recording's bytes
  std::string hash;       ///< SHA-256 of the recording, hex
  /// Which run it is, whatever its bytes: SHA-256 of the recording's game version and seeds
  /// (drawn fresh for every run), hex; "" when the bytes do not begin as a recording.
  std::string fingerprint;
  /// The player's segments before the run since the last one the server has, oldest first.
  std::vector<std::string> segments;
  /// The day (since 1970) whose daily challenge the run says it is, -1 for any other run.
  long long daily = -1;
};

/// Why a body was refused: an HTTP status and a short reason for the player.
struct Refusal {
  int status;
  std::string reason;
};

/// Parses a POST /v1/runs body. Either the submission or why it is refused.
struct Parsed {
  std::optional<Submission> submission;
  Refusal refusal{0, ""};
};
Parsed parseSubmission(const std::string& body);

/// The exact bytes a player signs for a run: a fixed header, the key, the name as typed, the
/// claim and the recording's hash, one a line.
std::string signedText(const std::string& keyHex, const std::string& typedName, const Claim& claim,
                       const std::string& recordingHashHex, const std::string& segmentsDigestHex = "");

/// From a recorded run's first lines: the player's key ("none" for none) and the run's
/// fingerprint (see Submission). False when the bytes do not begin as a recording this server reads.
bool recordingHeader(const std::string& recording, std::string& player, std::string& fingerprint);

/// The date a recording's header names it the daily challenge's run of ("YYYY-MM-DD"), "" for
/// none; looked at only, up to its settings.
std::string dailyDateOf(const std::string& recording);

/// SHA-256 of `bytes` as 64 lower-case hex digits.
std::string sha256Hex(const std::string& bytes);

/// A player's key pair, for the clients and the tests: public and secret key as hex.
struct KeyPair {
  std::string publicHex, secretHex;
};
KeyPair makeKeyPair();
/// The body a client posts for a run, signed with `keys`.
std::string submissionBody(const KeyPair& keys, const std::string& name, const Claim& claim,
                           const std::string& recording, const std::vector<std::string>& segments = {});

/// Standard base64 (with padding) and back; fromBase64 gives nullopt for anything else.
std::string toBase64(const std::string& bytes);
std::optional<std::string> fromBase64(const std::string& text);

/// Makes libsodium ready; false (told on stderr) when it cannot be.
bool initCrypto();

/// A player's new name for the boards, signed with their key.
struct Rename {
  std::string key;   ///< whose, 64 lower-case hex digits
  std::string name;  ///< cleaned (cleanName)
  long long at = 0;  ///< when it was signed (seconds since 1970)
};
struct ParsedRename {
  std::optional<Rename> rename;
  Refusal refusal{0, ""};
};
/// How far the time a name was chosen may lie from the server's clock, in seconds.
constexpr long long kRenameSkew = 600;
/// Parses a POST /v1/players/{key}/name body ({"name", "at", "signature"}) for `keyHex`, at
/// the server's time `now`. Either the rename or why it is refused.
ParsedRename parseRename(const std::string& keyHex, const std::string& body, long long now);
/// Checks a POST /v1/players/{key}/progress body ({"at", "signature"}): the player asking for
/// their own proved progress, at the server's time `now` (within kRenameSkew). Status 0 when it
/// may be read, else why not.
Refusal checkProgressRequest(const std::string& keyHex, const std::string& body, long long now);
/// The body a client posts to read its proved progress, signed with `keys`.
std::string progressRequestBody(const KeyPair& keys, long long at);
/// The body a client posts to change its name, signed with `keys`.
std::string renameBody(const KeyPair& keys, const std::string& name, long long at);

}  // namespace scores
