// The real server binary against clients that are slow, idle, greedy or too large: each is cut
// off or refused while everyone else is still answered. Time bounds here are generous ceilings
// on an answer, not measurements (those are in scripts/bench-scores.sh).
#include <gtest/gtest.h>

#include "../common/temp_folder.h"
#include "scores_process.h"

namespace {

class Front : public ::testing::Test {
 protected:
  std::unique_ptr<ScoresProcess> start(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", folder.path()});
    auto p = std::make_unique<ScoresProcess>(args);
    EXPECT_GT(p->port(), 0) << p->log();
    return p;
  }
  TempFolder folder{"kobi-front"};
};

// Connections that never finish a request.
std::vector<int> openMany(int port, int count, const std::string& first) {
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    int fd = connectTo(port);
    if (fd < 0) break;
    if (!first.empty()) sendAll(fd, first);
    fds.push_back(fd);
  }
  return fds;
}

void closeAll(std::vector<int>& fds) {
  for (int fd : fds) close(fd);
  fds.clear();
}

}  // namespace

TEST_F(Front, ABoardIsReadWhileIdleAndHalfSentRequestsHoldConnections) {
  auto server = start({"--connections-per-address", "1000"});
  std::vector<int> idle = openMany(server->port(), 300, "");
  std::vector<int> slow =
      openMany(server->port(), 50, "GET /v1/boards/all HTTP/1.1\r\nHost: 127.0.0.1\r\nX-a: b\r\n");
  EXPECT_EQ(idle.size(), 300u);
  EXPECT_EQ(slow.size(), 50u);
  for (int fd : slow) sendAll(fd, "X-b: c\r\n");
  EXPECT_EQ(getStatus(server->port(), "/v1/boards/all", 10), 200);
  closeAll(idle);
  closeAll(slow);
}

TEST_F(Front, AClientTricklingItsHeadersIsCutOff) {
  auto server = start({"--header-timeout", "1"});
  int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  bool cut = false;
  sendAll(fd, "GET /v1/boards/all HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  // A header line every 200 ms keeps an idle timeout from ever firing; the deadline does not wait.
  for (int i = 0; i < 50 && !cut; ++i) {
    if (!sendAll(fd, "X-Slow: " + std::to_string(i) + "\r\n")) cut = true;
    receive(fd, 0.2, &cut);
  }
  close(fd);
  EXPECT_TRUE(cut) << "the slow client was still connected after 10 s";
  EXPECT_EQ(getStatus(server->port(), "/v1/boards/all"), 200);
}

TEST_F(Front, AnOversizedBodyIsRefusedBeforeItIsSent) {
  auto server = start({});
  int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  sendAll(fd,
          "POST /v1/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
          "Content-Length: 100000000\r\n\r\n");
  std::string answer = receive(fd, 5);  // no body follows: the answer must not wait for one
  close(fd);
  EXPECT_EQ(statusOf(answer), 413) << answer;
  EXPECT_NE(answer.find("too large"), std::string::npos) << answer;
}

TEST_F(Front, AnOversizedHeaderBlockIsRefusedAndClosed) {
  auto server = start({});
  int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  std::string request = "GET /v1/boards/all HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 0; i < 64; ++i)
    request += "X-Pad-" + std::to_string(i) + ": " + std::string(1000, 'p') + "\r\n";
  sendAll(fd, request);  // not even finished: it is already over the bound
  bool closed = false;
  std::string answer = receive(fd, 10, &closed);
  if (!closed) receive(fd, 5, &closed);
  close(fd);
  int status = statusOf(answer);
  EXPECT_TRUE(status == 431 || status == 400 || status == 413 || status == 414) << answer;
  EXPECT_TRUE(closed);
  EXPECT_EQ(getStatus(server->port(), "/v1/boards/all"), 200);
}

TEST_F(Front, AKeptAliveConnectionServesRequestAfterRequest) {
  auto server = start({});
  int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  int answered = 0;
  for (int i = 0; i < 40; ++i) {
    if (!sendAll(fd, "GET /v1/boards/all HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) break;
    bool closed = false;
    std::string answer = receive(fd, 10, &closed);
    if (statusOf(answer) == 200) ++answered;
    if (closed) break;
  }
  close(fd);
  EXPECT_EQ(answered, 40);
}

TEST_F(Front, OneAddressHoldsABoundedNumberOfConnections) {
  auto server = start({"--connections-per-address", "4"});
  std::vector<int> held = openMany(server->port(), 4, "");
  for (int fd : held) {  // each answered once, so the server holds them all now
    sendAll(fd, "GET /v1/boards/all HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(statusOf(receive(fd, 10)), 200);
  }
  // The kernel accepts a fifth; the server closes it at once.
  int refusedFd = connectTo(server->port());
  ASSERT_GE(refusedFd, 0);
  sendAll(refusedFd, "GET /v1/boards/all HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  bool closed = false;
  std::string answer = receive(refusedFd, 10, &closed);
  close(refusedFd);
  EXPECT_TRUE(closed);
  EXPECT_EQ(statusOf(answer), 0) << answer;
  close(held.back());
  held.pop_back();
  // The count follows the connections closed: one more may come now.
  int status = 0;
  for (int i = 0; i < 50 && status != 200; ++i) {
    status = getStatus(server->port(), "/v1/boards/all");
    if (status != 200) usleep(100 * 1000);
  }
  EXPECT_EQ(status, 200);
  closeAll(held);
}

TEST_F(Front, ASecondServerOnABusyPortFailsAndSaysWhy) {
  auto first = start({});
  std::string said;
  int status = ScoresProcess::runToEnd({KOBI_SCORES_BINARY, "--data", folder.path() + "/other", "--verifiers",
                                        "0", "--port", std::to_string(first->port())},
                                       said);
  EXPECT_NE(status, 0);
  EXPECT_NE(said.find("in use"), std::string::npos) << said;
  EXPECT_EQ(getStatus(first->port(), "/v1/boards/all"), 200);
}

TEST_F(Front, AKeptAliveConnectionLeftIdleIsClosed) {
  auto server = start({"--idle-timeout", "1"});
  int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  sendAll(fd, "GET /v1/boards/all HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(statusOf(receive(fd, 10)), 200);
  bool closed = false;
  receive(fd, 10, &closed);  // nothing more is asked: the server lets it go
  close(fd);
  EXPECT_TRUE(closed);
}
