// The scores server's HTTP layer: libmicrohttpd on a few epoll threads, so a connection costs a
// socket and a little memory rather than a thread, and slow or idle clients cannot hold the
// others up. Each request reaches the handler whole (headers and body), once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scores {

struct HttpLimits {
  unsigned threads = 8;           ///< epoll threads; a handler blocks only its own thread's connections
  unsigned idleSeconds = 30;      ///< a connection with nothing sent or received for this long is closed
  unsigned headerSeconds = 10;    ///< a request's headers must arrive within this, from its first byte's wait
  unsigned requestSeconds = 120;  ///< ... and its body within this (2 MiB on a slow phone line)
  size_t headerBytes = 16 * 1024;       ///< a request's header block at most (larger: 431 and closed)
  size_t bodyBytes = 1 << 20;           ///< a request body at most (larger: 413 at once, from Content-Length)
  unsigned connections = 4096;          ///< open at once in all
  unsigned connectionsPerAddress = 32;  ///< open at once from one address (trusted proxies excepted)
  int backlog = 1024;                   ///< connections the kernel queues before accept
  std::vector<std::string> trustedProxies;  ///< addresses whose X-Forwarded-For is believed
};

struct HttpRequest {
  std::string method, path;                           ///< path decoded, without the query
  std::map<std::string, std::string> query, headers;  ///< header names lower-case
  std::string body;
  std::string peer;    ///< the socket's address
  std::string client;  ///< the player's address: the peer, or what a trusted proxy says it forwarded
  const std::string* param(const std::string& name) const {
    auto it = query.find(name);
    return it == query.end() ? nullptr : &it->second;
  }
  std::string header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
  }
};

struct HttpResponse {
  int status = 200;
  std::string body, contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string file;  ///< when set, the body is this file's content
};

class HttpServer {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  HttpServer(HttpLimits limits, Handler handler);
  ~HttpServer();
  /// Listens on `address`:`port` (0: any free port), without SO_REUSEPORT: a port another
  /// server holds is refused. The port, or -1 with the reason on stderr.
  int bind(const std::string& address, int port);
  /// Serves until stop() is called from another thread.
  void serve();
  void stop();

  /// The client's address for a peer and its X-Forwarded-For: the right-most hop that is not a
  /// trusted proxy, when the peer is one; the peer otherwise.
  static std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                                   const std::vector<std::string>& trusted);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace scores
