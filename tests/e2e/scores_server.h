// ScoresServer: the real kobi-scores on a free loopback port with its SQLite data in a folder (or
// in a PostgreSQL database), for end-to-end tests of the shared board. Stopped (and waited for)
// by its destructor.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class ScoresServer {
 public:
  /// On a loopback port picked now (the games' kobi.conf names it before the server starts) and
  /// held by a bound socket until start(), so that nothing else on the machine is given it
  /// meanwhile; the server binds it the moment the hold lets go. `database`: a PostgreSQL
  /// address to keep everything in instead of DIR's SQLite file.
  explicit ScoresServer(std::string data, std::string database = "")
      : data_(std::move(data)), database_(std::move(database)) {
    reserved_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (reserved_ >= 0 && ::bind(reserved_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(reserved_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~ScoresServer() {
    stop();
    release();
  }

  /// Starts it and waits until it listens; false when it did not.
  bool start() {
    log_ = data_ + ".log";
    std::vector<std::string> args = {KOBI_SCORES_BINARY, "--data", data_, "--port", std::to_string(port_),
                                     "--resources", KOBI_SCORES_RESOURCES, "--lease", "5"};
    if (!database_.empty()) args.insert(args.end(), {"--database", database_});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    release();
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Up to a minute on a loaded machine; a server that stopped (its reason is in the log) at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      if (log().find("listening on") != std::string::npos) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void release() {
    if (reserved_ >= 0) ::close(reserved_);
    reserved_ = -1;
  }

  std::string data_, database_, log_;
  int port_ = -1;
  int reserved_ = -1;  ///< the bound socket that holds port_ until start()
  pid_t pid_ = -1;
};
