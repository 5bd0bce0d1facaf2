// HTTP for the shared board on the desktop: libcurl on one worker thread, so the game's thread
// never waits on the network; finished requests are handed back by poll() on the game's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform.h"

namespace desktop {

class HttpWorker {
 public:
  HttpWorker() = default;
  /// Stops after the request in progress (at most its timeout); unsent ones are dropped, which
  /// loses nothing: the scores queue keeps every run on disk until the server took it.
  ~HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  /// Queues a request (http and https only); `done` runs later from poll().
  void start(const std::string& url, const std::string& body, host::Platform::HttpDone done);
  /// Calls `done` for the requests that finished since the last poll.
  void poll();

  static constexpr long kConnectSeconds = 5, kTotalSeconds = 20;
  /// The longest answer taken: a run's recording at its largest (8 MiB) with room to spare.
  static constexpr size_t kMaxAnswer = 9u << 20;

 private:
  struct Job {
    std::string url, body;
    host::Platform::HttpDone done;
    host::Platform::HttpAnswer answer;
  };
  void loop();
  static void perform(Job& job);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> todo_, finished_;
  bool stopping_ = false;
  std::thread thread_;  // started with the first request
};

}  // namespace desktop
