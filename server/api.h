// The HTTP/JSON API of the scores server (version 1), and optionally the web build beside it so
// that the game and the API share one origin.
//
//   POST /v1/runs                    a signed run -> 202 {"id","status":"pending"}
//   GET  /v1/runs/{id}               {"id","status":"pending|verified|rejected","reason",...}
//                                    (ids are unguessable; a verified run shows what its board entry shows)
//   GET  /v1/runs/{id}/recording     the recording of a verified run that holds a board place (404
//                                    otherwise); zstd where accepted, ETag, cached for good
//   GET  /v1/boards/{today|week|all}?offset=&limit=&around={key}   {"entries":[{"id",...}],"total":N}
//   GET  /v1/players/{key}           the player's name and best entry on each board
#pragma once

#include <memory>
#include <string>

#include "http_server.h"
#include "store.h"

namespace scores {

struct ApiOptions {
  double submissionsPerMinute = 6, submissionBurst = 5;  ///< per player's key; an address gets 4 times that
  double readsPerMinute = 3000, readBurst = 200;         ///< every other request, per address; 0: no limit
  std::string site;                                     ///< a folder served at /, or "" for none
  /// Where players reach this server ("https://scores.example/"): the kobi.conf a site without
  /// its own hands out. "" answers it only to pages served from a loopback address.
  std::string publicUrl;
  std::string runIdKey;  ///< RunIds::kKeyBytes bytes; another size: a random key for this process
  HttpLimits http;
};

class Api {
 public:
  Api(Store& store, ApiOptions options);
  ~Api();
  /// Binds to `address`:`port` (0: any free port). The port bound, or -1 (told on stderr).
  int bind(const std::string& address, int port);
  /// Serves until stop() from another thread (or a signal handler's thread).
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Seconds since 1970 as "2026-12-24T22:07:47Z".
std::string isoTime(long long seconds);

}  // namespace scores
