// libmicrohttpd under the API. It owns keep-alive, the idle timeout, the bound on a header block
// (its per-connection memory) and the total connection limit; this file adds what it lacks: a
// deadline for a request's headers and body (a client that trickles a line now and then is cut
// off), a per-address connection limit that spares trusted proxies, an at-once 413 from
// Content-Length, and a listening socket of our own (a backlog of our choice, no SO_REUSEPORT).
#include "http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "backoff.h"

namespace scores {
namespace {

double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// An address as text, IPv4-mapped IPv6 as plain IPv4.
std::string addressText(const sockaddr* sa) {
  char buf[INET6_ADDRSTRLEN] = "";
  if (!sa) return "";
  if (sa->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
  } else if (sa->sa_family == AF_INET6) {
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a))
      inet_ntop(AF_INET, a.s6_addr + 12, buf, sizeof buf);
    else
      inet_ntop(AF_INET6, &a, buf, sizeof buf);
  }
  return buf;
}

// Raw bytes of an address (4 or 16), or "" when `text` is not one.
std::string addressBytes(const std::string& text) {
  unsigned char b[16];
  if (inet_pton(AF_INET, text.c_str(), b) == 1) return std::string(reinterpret_cast<char*>(b), 4);
  if (inet_pton(AF_INET6, text.c_str(), b) == 1) {
    if (IN6_IS_ADDR_V4MAPPED(reinterpret_cast<in6_addr*>(b)))
      return std::string(reinterpret_cast<char*>(b) + 12, 4);
    return std::string(reinterpret_cast<char*>(b), 16);
  }
  return "";
}

// Whether `address` is one of `trusted`: addresses, or networks as ADDRESS/BITS.
bool isTrusted(const std::string& address, const std::vector<std::string>& trusted) {
  const std::string a = addressBytes(address);
  if (a.empty()) return false;
  for (const std::string& t : trusted) {
    size_t slash = t.find('/');
    std::string net = addressBytes(t.substr(0, slash));
    if (net.size() != a.size()) continue;
    size_t bits = net.size() * 8;
    if (slash != std::string::npos)
      bits = std::min<size_t>(bits, std::strtoul(t.c_str() + slash + 1, nullptr, 10));
    size_t whole = bits / 8;
    if (a.compare(0, whole, net, 0, whole) != 0) continue;
    unsigned rest = bits % 8;
    if (rest == 0 || ((a[whole] ^ net[whole]) & (0xFF << (8 - rest)) & 0xFF) == 0) return true;
  }
  return false;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// What a connection is doing, for the deadlines and the per-address count.
struct Connection {
  int fd = -1;
  std::string peer;
  double since = 0;        // the current request's wait began (connection opened, or last answer sent)
  bool headers = false;    // the current request's headers are in
  bool answering = false;  // the handler has it: no deadline until the answer is sent
  bool kept = false;       // an earlier request was answered: the next may first idle a while
  bool linger = false;     // its body was refused unread: drain it a while after the answer
};

constexpr size_t kMostLingering = 256;
constexpr double kLingerSeconds = 5;

// One request being received.
struct Pending {
  HttpRequest request;
  bool tooLarge = false;
};

}  // namespace

struct HttpServer::Impl {
  HttpLimits limits;
  Handler handler;
  int listenFd = -1;
  MHD_Daemon* daemon = nullptr;
  std::mutex mutex;  // guards the tables below and `stopped`
  std::unordered_map<MHD_Connection*, Connection> open;
  std::unordered_map<std::string, unsigned> perAddress;
  std::condition_variable wake;
  bool stopped = false;
  // Sockets closed after a refused body, kept open (a duplicate descriptor) to read and drop
  // what the client still sends: closing on unread data would reset the connection and lose
  // the answer before the client reads it.
  std::vector<std::pair<int, double>> lingering;
  Backoff errors{0, 0};  // only its telling: a handler's failures

  static MHD_Result accept(void* cls, const sockaddr* addr, socklen_t) {
    auto* self = static_cast<Impl*>(cls);
    std::string peer = addressText(addr);
    if (isTrusted(peer, self->limits.trustedProxies)) return MHD_YES;
    std::lock_guard<std::mutex> lock(self->mutex);
    auto it = self->perAddress.find(peer);
    return it != self->perAddress.end() && it->second >= self->limits.connectionsPerAddress ? MHD_NO
                                                                                            : MHD_YES;
  }

  static void notify(void* cls, MHD_Connection* c, void**, MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    std::lock_guard<std::mutex> lock(self->mutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      Connection k;
      if (auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)) k.fd = info->connect_fd;
      if (auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        k.peer = addressText(info->client_addr);
      k.since = seconds();
      ++self->perAddress[k.peer];
      self->open[c] = k;
      return;
    }
    auto it = self->open.find(c);
    if (it == self->open.end()) return;
    auto count = self->perAddress.find(it->second.peer);
    if (count != self->perAddress.end() && --count->second == 0) self->perAddress.erase(count);
    if (it->second.linger && it->second.fd >= 0 && self->lingering.size() < kMostLingering) {
      int copy = fcntl(it->second.fd, F_DUPFD_CLOEXEC, 0);
      if (copy >= 0) {
        shutdown(copy, SHUT_WR);
        fcntl(copy, F_SETFL, fcntl(copy, F_GETFL) | O_NONBLOCK);
        self->lingering.emplace_back(copy, seconds() + kLingerSeconds);
      }
    }
    // The socket is closed only after this returns, so the reaper never shuts a reused one.
    self->open.erase(it);
  }

  static void completed(void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
    auto* self = static_cast<Impl*>(cls);
    delete static_cast<Pending*>(*context);
    *context = nullptr;
    std::lock_guard<std::mutex> lock(self->mutex);
    auto it = self->open.find(c);
    if (it == self->open.end()) return;
    it->second.since = seconds();
    it->second.headers = it->second.answering = false;
    it->second.kept = true;
  }

  static MHD_Result collect(void* cls, MHD_ValueKind kind, const char* key, const char* value) {
    auto* r = static_cast<HttpRequest*>(cls);
    if (!key) return MHD_YES;
    if (kind == MHD_HEADER_KIND) {
      std::string name = key;
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char ch) { return std::tolower(ch); });
      std::string& slot = r->headers[name];
      slot =
          slot.empty() ? (value ? value : "") : slot + ", " + (value ? value : "");  // repeated headers join
    } else {
      r->query.emplace(key, value ? value : "");
    }
    return MHD_YES;
  }

  // Marks where the connection's request stands, for the reaper.
  void mark(MHD_Connection* c, bool answering) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = open.find(c);
    if (it == open.end()) return;
    it->second.headers = true;
    it->second.answering = answering;
  }

  static MHD_Result access(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                           const char* data, size_t* size, void** context) {
    auto* self = static_cast<Impl*>(cls);
    auto* p = static_cast<Pending*>(*context);
    if (!p) {
      p = new Pending;
      *context = p;
      HttpRequest& r = p->request;
      r.method = method;
      r.path = url;
      MHD_get_connection_values(c, MHD_HEADER_KIND, collect, &r);
      MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, collect, &r);
      if (auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
        r.peer = addressText(info->client_addr);
      r.client = clientAddress(r.peer, r.header("x-forwarded-for"), self->limits.trustedProxies);
      self->mark(c, false);
      // A declared body over the bound is refused before any of it is read.
      const std::string length = r.header("content-length");
      if (!length.empty() &&
          (length.size() > 18 || std::strtoull(length.c_str(), nullptr, 10) > self->limits.bodyBytes)) {
        p->tooLarge = true;
        return self->answer(c, p);
      }
      return MHD_YES;
    }
    if (*size > 0) {
      if (!p->tooLarge && p->request.body.size() + *size > self->limits.bodyBytes) {
        p->tooLarge = true;  // a chunked body that grows past the bound
        p->request.body.clear();
        p->request.body.shrink_to_fit();
      }
      if (!p->tooLarge) p->request.body.append(data, *size);
      *size = 0;
      return MHD_YES;
    }
    return self->answer(c, p);
  }

  MHD_Result answer(MHD_Connection* c, Pending* p) {
    mark(c, true);
    if (p->tooLarge) {
      std::lock_guard<std::mutex> lock(mutex);
      if (auto it = open.find(c); it != open.end()) it->second.linger = true;
    }
    HttpResponse res;
    if (p->tooLarge) {
      res.status = 413;
      res.body = "{\"error\":\"the submission is too large\"}";
    } else {
      try {
        handler(p->request, res);
      } catch (const std::exception& e) {
        // A database that fails fails every request: its error is told once a minute, not at each.
        std::string tell;
        {
          std::lock_guard<std::mutex> lock(mutex);
          errors.failed(e.what(), seconds(), tell);
        }
        if (!tell.empty())
          std::fprintf(stderr, "kobi-scores: %s %s: %s\n", p->request.method.c_str(), p->request.path.c_str(),
                       tell.c_str());
        res = HttpResponse{};
        res.status = 503;
        res.body = "{\"error\":\"the scores service is unavailable, try again later\"}";
      }
    }
    MHD_Response* out = nullptr;
    if (!res.file.empty()) {
      int fd = ::open(res.file.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      if (fd >= 0 && fstat(fd, &st) == 0)
        out = MHD_create_response_from_fd64(uint64_t(st.st_size), fd);
      else if (fd >= 0)
        close(fd);
      if (!out) {
        res.status = 404;
        res.contentType = "application/json";
        res.body = "{\"error\":\"not found\"}";
      }
    }
    if (!out) out = MHD_create_response_from_buffer(res.body.size(), res.body.data(), MHD_RESPMEM_MUST_COPY);
    if (!out) return MHD_NO;
    MHD_add_response_header(out, "Content-Type", res.contentType.c_str());
    for (const auto& [name, value] : res.headers) MHD_add_response_header(out, name.c_str(), value.c_str());
    // A body left unread cannot be skipped on a kept-alive connection.
    if (p->tooLarge) MHD_add_response_header(out, "Connection", "close");
    MHD_Result queued = MHD_queue_response(c, unsigned(res.status), out);
    MHD_destroy_response(out);
    return queued;
  }

  // Closes the connections whose request is overdue: the headers past headerSeconds, the body
  // past requestSeconds. Shutting the socket down makes its thread close it.
  void reap() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopped) {
      wake.wait_for(lock, std::chrono::milliseconds(lingering.empty() ? 500 : 20));
      double now = seconds();
      for (size_t i = 0; i < lingering.size();) {
        char sink[16384];
        ssize_t n = 0;
        for (int reads = 0; reads < 64 && (n = read(lingering[i].first, sink, sizeof sink)) > 0; ++reads) {
        }
        // Still sending after 64 reads (n > 0): more on the next pass.
        bool done = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || now > lingering[i].second;
        if (!done) {
          ++i;
          continue;
        }
        close(lingering[i].first);
        lingering[i] = lingering.back();
        lingering.pop_back();
      }
      for (auto& [c, k] : open) {
        if (k.answering || k.fd < 0) continue;
        double allowed = k.headers ? limits.requestSeconds
                         : k.kept  ? limits.idleSeconds + limits.headerSeconds
                                   : limits.headerSeconds;
        if (now - k.since > allowed) {
          shutdown(k.fd, SHUT_RDWR);
          k.fd = -1;
        }
      }
    }
  }
};

std::string HttpServer::clientAddress(const std::string& peer, const std::string& forwardedFor,
                                      const std::vector<std::string>& trusted) {
  if (forwardedFor.empty() || !isTrusted(peer, trusted)) return peer;
  // Hops are appended: the right-most are the proxies', the first untrusted one is the player.
  std::string rest = forwardedFor;
  while (!rest.empty()) {
    size_t comma = rest.rfind(',');
    std::string hop = trim(comma == std::string::npos ? rest : rest.substr(comma + 1));
    rest = comma == std::string::npos ? "" : rest.substr(0, comma);
    if (addressBytes(hop).empty()) return peer;  // not an address: believe none of it
    if (!isTrusted(hop, trusted)) return hop;
  }
  return peer;
}

HttpServer::HttpServer(HttpLimits limits, Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->limits = std::move(limits);
  impl_->handler = std::move(handler);
}

HttpServer::~HttpServer() {
  if (impl_->listenFd >= 0) close(impl_->listenFd);  // bound but never served
}

int HttpServer::bind(const std::string& address, int port) {
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  const std::string service = std::to_string(port);
  int err = getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &found);
  if (err != 0) {
    std::fprintf(stderr, "kobi-scores: cannot listen on %s:%d: %s\n", address.c_str(), port,
                 gai_strerror(err));
    return -1;
  }
  int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
  int on = 1;
  // SO_REUSEADDR only lets a restart bind past connections in TIME_WAIT; it never shares a port
  // that is being listened on (SO_REUSEPORT would, and split the players between two servers).
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  bool ok =
      fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, impl_->limits.backlog) == 0;
  freeaddrinfo(found);
  if (!ok) {
    int why = errno;
    if (fd >= 0) close(fd);
    std::fprintf(
        stderr, "kobi-scores: cannot listen on %s:%d: %s\n", address.c_str(), port,
        why == EADDRINUSE ? "the port is in use (another server listens there)" : std::strerror(why));
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  impl_->listenFd = fd;
  return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void HttpServer::serve() {
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.stopped || m.listenFd < 0) return;
    const HttpLimits& l = m.limits;
    m.daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC, 0, Impl::accept, &m, Impl::access, &m,
        MHD_OPTION_LISTEN_SOCKET, m.listenFd, MHD_OPTION_THREAD_POOL_SIZE, std::max(1u, l.threads),
        MHD_OPTION_CONNECTION_TIMEOUT, l.idleSeconds, MHD_OPTION_CONNECTION_LIMIT, l.connections,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, l.headerBytes + 4096, MHD_OPTION_NOTIFY_CONNECTION, Impl::notify,
        &m, MHD_OPTION_NOTIFY_COMPLETED, Impl::completed, &m, MHD_OPTION_END);
    if (!m.daemon) {
      std::fprintf(stderr, "kobi-scores: the HTTP server did not start\n");
      return;
    }
  }
  m.reap();  // until stop()
  for (auto& [fd, until] : m.lingering) close(fd);
  m.lingering.clear();
  MHD_stop_daemon(m.daemon);  // waits for its threads; closes the listening socket
  m.daemon = nullptr;
  m.listenFd = -1;
}

void HttpServer::stop() {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> lock(m.mutex);
  m.stopped = true;
  m.wake.notify_all();
}

}  // namespace scores
