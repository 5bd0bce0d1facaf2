// The real kobi-scores binary as a child process on a loopback port, and plain sockets to talk
// to it the way slow, idle or hostile clients would.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

/// Opens a TCP connection to `address`:`port`; -1 when it cannot. `from` binds the local end.
inline int connectTo(int port, const char* address = "127.0.0.1", const char* from = nullptr) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  inet_pton(AF_INET, address, &to.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

/// What arrives on `fd` within `seconds`, up to the end of one answer (its Content-Length) or
/// until the peer closes. `closed` tells whether it did.
inline std::string receive(int fd, double seconds, bool* closed = nullptr) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  if (closed) *closed = false;
  while (std::chrono::steady_clock::now() < end) {
    size_t head = got.find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t at = got.find("Content-Length: ");
      if (at == std::string::npos) at = got.find("content-length: ");
      if (at != std::string::npos && at < head && got.size() >= head + 4 + std::stoul(got.substr(at + 16)))
        break;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    got.append(buf, size_t(n));
  }
  return got;
}

/// The status code of an HTTP answer's first line; 0 when there is none.
inline int statusOf(const std::string& answer) {
  return answer.compare(0, 5, "HTTP/") == 0 && answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
}

/// A GET by hand on its own connection, its answer's status (0: none within `seconds`).
inline int getStatus(int port, const std::string& path, double seconds = 10, const std::string& extra = "") {
  int fd = connectTo(port);
  if (fd < 0) return 0;
  sendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "Connection: close\r\n\r\n");
  int status = statusOf(receive(fd, seconds));
  close(fd);
  return status;
}

/// kobi-scores started with `args`, on a free port: stopped (SIGTERM) when this ends.
class ScoresProcess {
 public:
  explicit ScoresProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all = {KOBI_SCORES_BINARY, "--port", "0", "--verifiers", "0"};
    all.insert(all.end(), args.begin(), args.end());
    run(all);
    // It tells the port it listens on in its first lines.
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (port_ <= 0 && std::chrono::steady_clock::now() < end) {
      std::string more = receive(err_, 0.2, &ended_);
      log_ += more;
      size_t at = log_.find("listening on http://");
      if (at != std::string::npos) {
        size_t colon = log_.find(':', at + 20);
        if (colon != std::string::npos && log_.find('/', colon) != std::string::npos)
          port_ = std::atoi(log_.c_str() + colon + 1);
      }
      if (ended_) break;
    }
  }
  /// Runs `argv` to its end (at most `seconds`); its exit status and what it wrote to stderr.
  static int runToEnd(const std::vector<std::string>& argv, std::string& output, double seconds = 30) {
    ScoresProcess p;
    p.run(argv);
    bool closed = false;
    output = receive(p.err_, seconds, &closed);
    int status = 0;
    if (!closed) kill(p.pid_, SIGKILL);
    waitpid(p.pid_, &status, 0);
    p.pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~ScoresProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }
  int port() const { return port_; }
  const std::string& log() const { return log_; }

 private:
  ScoresProcess() = default;
  void run(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    err_ = pipeFds[0];
  }
  pid_t pid_ = 0;
  int err_ = -1, port_ = 0;
  bool ended_ = false;
  std::string log_;
};
