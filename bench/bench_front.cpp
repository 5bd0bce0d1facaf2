// The scores server's front end under load, over loopback (scripts/bench-scores.sh), against
// any HTTP server on --port:
//   --mode idle       --idle N connections that send nothing and --slow N that send a header
//                     line a second (both opened again when the server closes them), from many
//                     local addresses; meanwhile --requests reads of --path at --rate a
//                     second, each on a new connection: p50, p99, worst
//   --mode keepalive  --clients N kept-alive connections sharing --rate reads a second of
//                     --path for --seconds: p50, p99, worst
// Latency is taken from each request's planned start, so a slow answer also counts against the
// ones queued behind it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"

namespace {

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// A connection from local address `from` (127.x.y.z) to 127.0.0.1:port, or -1.
int connectFrom(const std::string& from, int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{}, to{};
  local.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(uint16_t(port));
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const std::string& s) {
  for (size_t at = 0; at < s.size();) {
    ssize_t n = send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += size_t(n);
  }
  return true;
}

// Reads one answer (headers and Content-Length body); its status, 0 on failure or after 10 s.
int readAnswer(int fd, std::string& buffer) {
  double end = bench::now() + 10;
  for (;;) {
    size_t head = buffer.find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t at = buffer.find("ontent-Length: ");
      size_t length = at != std::string::npos && at < head ? std::stoul(buffer.substr(at + 15)) : 0;
      if (buffer.size() >= head + 4 + length) {
        int status = std::atoi(buffer.c_str() + 9);
        buffer.erase(0, head + 4 + length);
        return status;
      }
    }
    pollfd p{fd, POLLIN, 0};
    if (bench::now() > end || poll(&p, 1, 100) < 0) return 0;
    if (!(p.revents & POLLIN)) continue;
    char buf[65536];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return 0;
    buffer.append(buf, size_t(n));
  }
}

std::string request(const std::string& path, bool keep) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (keep ? "" : "Connection: close\r\n") + "\r\n";
}

// 127.1.x.y: the idle and slow connections' addresses, 25 to each.
std::string crowdAddress(int i) {
  return "127.1." + std::to_string(i / 25 / 250) + "." + std::to_string(1 + i / 25 % 250);
}

int idle(int argc, char** argv) {
  const int port = bench::intOption(argc, argv, "--port", 8090);
  const int idleCount = bench::intOption(argc, argv, "--idle", 1500),
            slowCount = bench::intOption(argc, argv, "--slow", 50);
  const int requests = bench::intOption(argc, argv, "--requests", 1000),
            rate = bench::intOption(argc, argv, "--rate", 100);
  const std::string path = bench::option(argc, argv, "--path", "/v1/boards/all?limit=20");
  const int total = idleCount + slowCount;
  std::vector<int> fds(static_cast<size_t>(total), -1);
  std::atomic<bool> done{false};
  std::atomic<long long> reopened{0};
  auto open = [&](int i) {
    fds[size_t(i)] = connectFrom(crowdAddress(i), port);
    if (i >= idleCount && fds[size_t(i)] >= 0)
      sendAll(fds[size_t(i)], "GET " + path + " HTTP/1.1\r\nHost: x\r\n");
  };
  for (int i = 0; i < total; ++i) open(i);
  int opened = int(std::count_if(fds.begin(), fds.end(), [](int fd) { return fd >= 0; }));
  // The crowd: slow ones send a line a second; any the server closed are opened again.
  std::thread crowd([&] {
    double nextLine = bench::now() + 1;
    while (!done) {
      std::vector<pollfd> polls;
      for (int fd : fds) polls.push_back(pollfd{fd, POLLIN, 0});
      poll(polls.data(), polls.size(), 100);
      for (int i = 0; i < total; ++i) {
        if (fds[size_t(i)] >= 0 && !(polls[size_t(i)].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (fds[size_t(i)] >= 0) close(fds[size_t(i)]);
        open(i);
        ++reopened;
      }
      if (bench::now() >= nextLine) {
        for (int i = idleCount; i < total; ++i)
          if (fds[size_t(i)] >= 0) sendAll(fds[size_t(i)], "X-Slow: 1\r\n");
        nextLine += 1;
      }
    }
  });
  std::vector<double> ms;
  int failed = 0;
  const double start = bench::now() + 0.5;
  for (int i = 0; i < requests; ++i) {
    const double planned = start + double(i) / rate;
    while (bench::now() < planned) std::this_thread::sleep_for(std::chrono::microseconds(100));
    int fd = connectFrom("127.0.0.1", port);
    std::string buffer;
    int status = fd >= 0 && sendAll(fd, request(path, false)) ? readAnswer(fd, buffer) : 0;
    if (fd >= 0) close(fd);
    if (status != 200) ++failed;
    ms.push_back((bench::now() - planned) * 1e3);
  }
  done = true;
  crowd.join();
  for (int fd : fds)
    if (fd >= 0) close(fd);
  std::printf(
      "Board reads on new connections with %d idle and %d slow connections open (%d opened, %lld opened "
      "again after the server closed them): %d at %d/s, p50 %.2f ms, p99 %.2f ms, worst %.2f ms, %d failed\n",
      idleCount, slowCount, opened, reopened.load(), requests, rate, quantile(ms, 0.5), quantile(ms, 0.99),
      quantile(ms, 1), failed);
  return 0;
}

int keepalive(int argc, char** argv) {
  const int port = bench::intOption(argc, argv, "--port", 8090);
  const int clients = bench::intOption(argc, argv, "--clients", 64),
            rate = bench::intOption(argc, argv, "--rate", 4000);
  const int seconds = bench::intOption(argc, argv, "--seconds", 5);
  const std::string path = bench::option(argc, argv, "--path", "/v1/boards/all?limit=20");
  const std::string label = bench::option(argc, argv, "--label", path);
  const long long requests = (long long)rate * seconds;
  std::vector<std::vector<double>> ms(static_cast<size_t>(clients));
  std::atomic<int> failed{0}, reconnects{0};
  const double start = bench::now() + 1;  // after every client has connected and warmed up
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t)
    threads.emplace_back([&, t] {
      const std::string from = "127.2.0." + std::to_string(1 + t % 250);
      int fd = connectFrom(from, port);
      std::string buffer;
      for (int i = 0; i < 20 && fd >= 0; ++i)
        if (!sendAll(fd, request(path, true)) || readAnswer(fd, buffer) != 200) break;
      for (long long i = t; i < requests; i += clients) {
        const double planned = start + double(i) / rate;
        while (bench::now() < planned) std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (fd < 0) {
          fd = connectFrom(from, port);
          ++reconnects;
        }
        int status = fd >= 0 && sendAll(fd, request(path, true)) ? readAnswer(fd, buffer) : 0;
        if (status != 200) {
          ++failed;
          if (fd >= 0) close(fd);
          fd = -1;
          buffer.clear();
        }
        ms[size_t(t)].push_back((bench::now() - planned) * 1e3);
      }
      if (fd >= 0) close(fd);
    });
  for (auto& t : threads) t.join();
  const double took = bench::now() - start;
  std::vector<double> all;
  for (auto& v : ms) all.insert(all.end(), v.begin(), v.end());
  std::printf(
      "%s, %d kept-alive clients: %lld reads at %d/s (%.0f/s achieved), p50 %.2f ms, p99 %.2f ms, worst "
      "%.2f ms, %d failed, %d connections made again\n",
      label.c_str(), clients, requests, rate, double(requests) / took, quantile(all, 0.5),
      quantile(all, 0.99), quantile(all, 1), failed.load(), reconnects.load());
  // The figure the script compares: p99 in ms on its own line.
  std::printf("p99_ms=%.3f\n", quantile(all, 0.99));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = bench::option(argc, argv, "--mode", "");
  if (mode == "idle") return idle(argc, argv);
  if (mode == "keepalive") return keepalive(argc, argv);
  std::fprintf(stderr, "usage: bench_front --mode idle|keepalive --port N [...]\n");
  return 2;
}
