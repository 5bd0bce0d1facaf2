// KobiProcess: runs the real game binary headless and talks to it through the automation
// interface, for end-to-end tests.
//
// Usage:
//   KobiProcess kobi;                                   // fresh settings file in its own temp folder
//   KobiProcess kobi({"--start", "GameScene"});         // extra options after --headless --settings
//   KobiProcess again({}, kobi.settingsPath());         // a second launch on the same settings
//   Json r = kobi.command(R"({"cmd":"step","seconds":2})");   // one command, one parsed answer
//   EXPECT_TRUE(KobiProcess::isOk(r.get()));
//   kobi.step(2.0); kobi.screen(); kobi.setting("coins"); kobi.nodes();   // shortcuts
//   kobi.kill(SIGKILL);  int status = kobi.finish();    // or finish() alone: stdin closed, exit status
//   kobi.errors();                                      // everything the game wrote on stderr
//   KobiProcess::Outcome o = KobiProcess::runToEnd({"--bogus"});   // short runs with custom env
//
// The binary is $KOBI_E2E_BINARY when set (e.g. scripts/kobi-web, which runs the web build with
// the same options and protocol), else KOBI_BINARY (set by tests/e2e/CMakeLists.txt). Answers are
// jansson objects held by Json (a unique_ptr that decrefs); a command that gets no answer (the game died or took longer
// than the safety timeout) gives a null Json. The destructor kills a child that still runs and
// removes the temp folder it made. Header only; link jansson.
#pragma once

#include <fcntl.h>
#include <jansson.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef KOBI_BINARY
#error "KOBI_BINARY must name the kobi binary"
#endif

extern char** environ;

struct JsonDecref {
  void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonDecref>;

class KobiProcess {
 public:
  /// Safety net only: how long one answer may take before the command counts as unanswered.
  static constexpr int kAnswerTimeoutMs = 120000;

  /// Starts `kobi --headless --settings <settings> <extra...>`. An empty `settings` makes a fresh
  /// temp folder with settings.txt in it (removed again by the destructor).
  /// The game binary the tests run.
  static std::string binary() {
    const char* asked = std::getenv("KOBI_E2E_BINARY");
    return asked && asked[0] ? asked : KOBI_BINARY;
  }

  explicit KobiProcess(std::vector<std::string> extra = {}, std::string settings = "") {
    if (settings.empty()) {
      char tmpl[] = "/tmp/kobi-e2e-XXXXXX";
      if (!mkdtemp(tmpl)) return;
      ownDir_ = tmpl;
      settings = ownDir_ + "/settings.txt";
    }
    settings_ = settings;
    std::vector<std::string> args = {binary(), "--headless", "--settings", settings_};
    args.insert(args.end(), extra.begin(), extra.end());
    start(args);
  }

  ~KobiProcess() {
    closeInput();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (!errPath_.empty()) std::remove(errPath_.c_str());
    if (!ownDir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(ownDir_, ec);
    }
  }
  KobiProcess(const KobiProcess&) = delete;
  KobiProcess& operator=(const KobiProcess&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& settingsPath() const { return settings_; }
  /// The temp folder this process made ("" when settings were given).
  const std::string& folder() const { return ownDir_; }

  /// Sends one command line and returns the parsed answer (null when none came).
  Json command(const std::string& line) {
    if (in_ < 0) return nullptr;
    std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(in_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return nullptr;
      done += size_t(n);
    }
    std::string answer;
    if (!readLine(answer)) return nullptr;
    json_error_t err;
    return Json(json_loads(answer.c_str(), 0, &err));
  }
  /// A command built from a jansson object (stolen).
  Json command(json_t* cmd) {
    char* text = json_dumps(cmd, JSON_COMPACT);
    json_decref(cmd);
    std::string line = text ? text : "";
    std::free(text);
    return command(line);
  }

  // ---- Shortcuts -----------------------------------------------------------------------------
  Json step(double seconds) { return command(json_pack("{s:s,s:f}", "cmd", "step", "seconds", seconds)); }
  std::string screen() {
    Json r = command(R"({"cmd":"screen"})");
    return r ? text(r.get(), "screen") : "";
  }
  /// The value of a settings key, or `missing` when the store does not hold it.
  long long setting(const std::string& key, long long missing = -999999) {
    Json r = command(R"({"cmd":"settings"})");
    json_t* v = r ? json_object_get(json_object_get(r.get(), "settings"), key.c_str()) : nullptr;
    return json_is_integer(v) ? json_integer_value(v) : missing;
  }
  Json set(const std::string& key, long long value) {
    return command(json_pack("{s:s,s:s,s:I}", "cmd", "set", "key", key.c_str(), "value", json_int_t(value)));
  }
  Json tap(double x, double y) { return command(json_pack("{s:s,s:f,s:f}", "cmd", "tap", "x", x, "y", y)); }
  /// The "nodes" array of the running scene (a new reference, or null).
  Json nodes() {
    Json r = command(R"({"cmd":"nodes"})");
    json_t* list = r ? json_object_get(r.get(), "nodes") : nullptr;
    return Json(json_incref(list));
  }

  // ---- Ending ----------------------------------------------------------------------------------
  /// Sends a signal to the game.
  void kill(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  /// Closes the game's input (end of commands) and waits; the wait status as waitpid gives it.
  int finish() {
    closeInput();
    int status = -1;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
  }
  /// Everything the game wrote on stderr so far.
  std::string errors() const {
    std::ifstream f(errPath_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  // ---- One-shot runs ---------------------------------------------------------------------------
  struct Outcome {
    int status = -1;      ///< wait status
    std::string errors;   ///< stderr
    std::string output;   ///< stdout
  };
  /// Runs `kobi <args...>` with empty stdin to its end. `unset` names environment variables
  /// removed for the child (e.g. DISPLAY); `set` adds "NAME=value" entries.
  static Outcome runToEnd(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                          const std::vector<std::string>& set = {}) {
    return runProgram(binary(), args, unset, set);
  }
  /// As runToEnd(), with another program (another build of the game).
  static Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& unset = {}, const std::vector<std::string>& set = {}) {
    Outcome o;
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    KobiProcess q(Tag{});
    q.start(all, unset, set);
    q.closeInput();
    std::string line, out;
    while (q.readLine(line)) out += line + "\n";
    if (q.timedOut_) q.kill(SIGKILL);  // a run that never ends fails its test instead of hanging it
    o.status = q.finish();
    o.errors = q.errors();
    o.output = out;
    return o;
  }

  // ---- Reading answers -------------------------------------------------------------------------
  static bool isOk(const json_t* answer) { return answer && json_is_true(json_object_get(answer, "ok")); }
  static std::string text(const json_t* obj, const char* key) {
    const char* s = json_string_value(json_object_get(obj, key));
    return s ? s : "";
  }
  static double number(const json_t* obj, const char* key) { return json_number_value(json_object_get(obj, key)); }

 private:
  struct Tag {};
  explicit KobiProcess(Tag) {}

  void start(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
             const std::vector<std::string>& set = {}) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
      ::close(toChild[0]);
      ::close(toChild[1]);
      return;
    }
    char errTmpl[] = "/tmp/kobi-e2e-stderr-XXXXXX";
    int errFd = ::mkstemp(errTmpl);
    errPath_ = errFd >= 0 ? errTmpl : "";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&fa, fromChild[1], STDOUT_FILENO);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&fa, errFd, STDERR_FILENO);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      bool drop = false;
      for (const std::string& u : unset) drop = drop || entry.compare(0, u.size() + 1, u + "=") == 0;
      if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (errFd >= 0) ::close(errFd);
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromChild[0];
    signal(SIGPIPE, SIG_IGN);  // a game that died must fail a test, not kill the test binary
  }

  void closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  bool readLine(std::string& line) {
    line.clear();
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      if (out_ < 0) return false;
      pollfd p{out_, POLLIN, 0};
      int rc = ::poll(&p, 1, kAnswerTimeoutMs);
      if (rc < 0 && errno == EINTR) continue;
      if (rc == 0) timedOut_ = true;
      if (rc <= 0) return false;
      char chunk[65536];
      ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      buffer_.append(chunk, size_t(n));
    }
  }

  pid_t pid_ = -1;
  bool timedOut_ = false;
  int in_ = -1, out_ = -1;
  std::string buffer_, settings_, ownDir_, errPath_;
};
