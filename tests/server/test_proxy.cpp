// The shipped nginx site in front of the real server: TLS with a throwaway certificate, a board
// read, a submission, players told apart by the address nginx forwards, slow clients held off.
#include <gtest/gtest.h>
#include <jansson.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../common/temp_folder.h"
#include "fake_replayer.h"
#include "scores_process.h"
#include "submission.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the one `from` in `text`; false when it is not there.
bool replaceOnce(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Runs a shell command, its exit status and output.
int shell(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Proxy : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    if (access("/usr/sbin/nginx", X_OK) != 0 || access("/usr/bin/openssl", X_OK) != 0 ||
        access("/usr/bin/curl", X_OK) != 0)
      GTEST_SKIP() << "nginx, openssl or curl is missing (scripts/packages.txt lists them)";
    ASSERT_TRUE(scores::initCrypto());
    const std::string& d = folder.path();
    std::string out;
    ASSERT_EQ(shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
                    "subjectAltName=DNS:localhost -keyout " +
                        d + "/key.pem -out " + d + "/cert.pem 2>&1",
                    out),
              0)
        << out;
    // One reading a burst per player (and one more every 4 s), so that a second shows whose
    // limit it counted against.
    mkdir((d + "/site").c_str(), 0700);
    std::ofstream(d + "/site/index.html") << "<title>Kobi</title>";
    server = std::make_unique<ScoresProcess>(
        std::vector<std::string>{"--data", d, "--site", d + "/site", "--trusted-proxy", "127.0.0.1",
                                 "--reads-per-second", "0.25", "--public-url", "https://localhost/"});
    ASSERT_GT(server->port(), 0) << server->log();
    // nginx binds its own ports: two picked free, and picked again when another process took
    // one in between (nginx then stops with "Address already in use").
    std::string why;
    for (int attempt = 0; attempt < 5; ++attempt) {
      why = startNginx();
      if (why.empty()) return;
      if (why.find("Address already in use") == std::string::npos) break;
    }
    FAIL() << "nginx did not start: " << why;
  }
  // Starts nginx with the shipped site on two free ports, in front of the server; "" when it
  // answers, else its error log.
  std::string startNginx() {
    const std::string& d = folder.path();
    tls = freePort();
    int plain = freePort();
    std::string site = slurp(KOBI_NGINX_SITE);
    if (!replaceOnce(site, "127.0.0.1:8090", "127.0.0.1:" + std::to_string(server->port())) ||
        !replaceOnce(site, "listen 443 ssl http2;",
                     "listen 127.0.0.1:" + std::to_string(tls) + " ssl http2;") ||
        !replaceOnce(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(plain) + ";") ||
        !replaceOnce(site, "/etc/ssl/kobi-scores/fullchain.pem", d + "/cert.pem") ||
        !replaceOnce(site, "/etc/ssl/kobi-scores/privkey.pem", d + "/key.pem"))
      return "the shipped site no longer has the lines this test replaces";
    std::string kept;
    std::istringstream lines(site);
    for (std::string line; std::getline(lines, line);)
      if (line.find("listen [::]") == std::string::npos) kept += line + "\n";
    std::ofstream(d + "/site.conf") << kept;
    std::ofstream(d + "/nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << d
                                     << "/nginx.pid;\nerror_log " << d << "/error.log warn;\n"
                                     << "events { worker_connections 512; }\nhttp {\n  access_log off;\n"
                                     << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d
                                     << "/proxy;\n  fastcgi_temp_path " << d
                                     << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n  scgi_temp_path "
                                     << d << "/scgi;\n  include " << d << "/site.conf;\n}\n";
    std::vector<std::string> argv = {"/usr/sbin/nginx", "-e", d + "/error.log", "-p", d, "-c",
                                     d + "/nginx.conf"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::ofstream(d + "/error.log", std::ios::trunc).close();
    unlink((d + "/nginx.pid").c_str());
    if (posix_spawn(&nginx, args[0], nullptr, nullptr, args.data(), environ) != 0)
      return "nginx could not be run";
    // Up once it has written its pid file, which it does after binding every port: a port that
    // answers alone may belong to an nginx still trying to bind the other.
    for (int i = 0; i < 600; ++i) {
      int fd = slurp(d + "/nginx.pid").empty() ? -1 : connectTo(tls);
      if (fd >= 0) {
        close(fd);
        return "";
      }
      int status = 0;
      if (waitpid(nginx, &status, WNOHANG) == nginx) {
        nginx = 0;
        return slurp(d + "/error.log");
      }
      usleep(50 * 1000);
    }
    return "no answer within 30 s: " + slurp(d + "/error.log");
  }
  void TearDown() override {
    if (nginx > 0) {
      kill(nginx, SIGTERM);
      waitpid(nginx, nullptr, 0);
    }
  }
  // An HTTPS request through nginx from the local address `from`: status and body.
  int request(const std::string& from, const std::string& path, std::string& body,
              const std::string& extra = "") {
    const std::string& d = folder.path();
    std::string out;
    shell("curl -s -o " + d + "/answer -w '%{http_code}' --max-time 20 --cacert " + d +
              "/cert.pem --resolve localhost:" + std::to_string(tls) + ":127.0.0.1 --interface " + from +
              " " + extra + " https://localhost:" + std::to_string(tls) + path,
          out);
    body = slurp(d + "/answer");
    return std::atoi(out.c_str());
  }

  TempFolder folder{"kobi-proxy"};
  std::unique_ptr<ScoresProcess> server;
  pid_t nginx = 0;
  int tls = 0;
};

}  // namespace

TEST_F(Proxy, ABoardReadAndASubmissionGoThroughTls) {
  std::string body;
  EXPECT_EQ(request("127.0.0.2", "/v1/boards/all", body), 200);
  EXPECT_NE(body.find("\"entries\""), std::string::npos) << body;
  auto keys = scores::makeKeyPair();
  std::ofstream(folder.path() + "/run.json")
      << scores::submissionBody(keys, "Proxied", {300, 300}, fakeRecording(keys.publicHex, "distance=300"));
  EXPECT_EQ(request("127.0.0.2", "/v1/runs", body,
                    "-H 'Content-Type: application/json' --data-binary @" + folder.path() + "/run.json"),
            202)
      << body;
  json_t* answer = json_loads(body.c_str(), 0, nullptr);
  long long id = json_integer_value(json_object_get(answer, "id"));
  json_decref(answer);
  ASSERT_GT(id, 0) << body;
  EXPECT_EQ(request("127.0.0.5", "/v1/runs/" + std::to_string(id), body), 200);
  EXPECT_NE(body.find("pending"), std::string::npos) << body;
  EXPECT_EQ(request("127.0.0.3", "/kobi.conf", body), 200);
  EXPECT_EQ(body, "scores_url = https://localhost/\n");  // the configured address, whatever the Host said
  EXPECT_EQ(request("127.0.0.3", "/", body), 200);
  EXPECT_EQ(body, "<title>Kobi</title>");
}

TEST(Deploy, TheSystemdUnitsAreValid) {
  if (access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "no systemd-analyze here";
  TempFolder folder("kobi-units");
  for (const char* unit : {"kobi-scores.service", "kobi-scores-verify@.service"}) {
    std::string text = slurp(std::string(KOBI_DEPLOY_DIR) + "/" + unit);
    ASSERT_FALSE(text.empty()) << unit;
    while (replaceOnce(text, "/usr/local/bin/kobi-scores", KOBI_SCORES_BINARY)) {
    }
    std::string name = unit;
    replaceOnce(name, "@.", "@1.");
    std::ofstream(folder.path() + "/" + name) << text;
    std::string out;
    EXPECT_EQ(shell("systemd-analyze verify " + folder.path() + "/" + name + " 2>&1", out), 0)
        << unit << ": " << out;
    EXPECT_EQ(out, "") << unit;
  }
}

TEST_F(Proxy, PlayersBehindItHaveTheirOwnLimitsAndCannotClaimAnothersAddress) {
  std::string body;
  // The first player uses up their burst, claiming to be the second: nginx forwards the truth.
  int statuses[2];
  for (int& s : statuses) s = request("127.0.0.2", "/v1/boards/all", body, "-H 'X-Forwarded-For: 127.0.0.3'");
  EXPECT_EQ(statuses[0], 200);
  EXPECT_EQ(statuses[1], 429) << body;
  EXPECT_EQ(request("127.0.0.3", "/v1/boards/all", body), 200) << body;
}

TEST_F(Proxy, SlowClientsInFrontDoNotHoldUpOthers) {
  std::vector<int> slow;
  for (int i = 0; i < 30; ++i) {
    int fd = connectTo(tls);
    if (fd < 0) continue;
    sendAll(fd, std::string("\x16\x03\x01", 3));  // the start of a TLS hello, and no more
    slow.push_back(fd);
  }
  std::string body;
  EXPECT_EQ(request("127.0.0.4", "/v1/boards/all", body), 200) << body;
  for (int fd : slow) close(fd);
}
