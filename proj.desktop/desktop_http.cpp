// libcurl requests on the worker thread.
#include "desktop_http.h"

#include <curl/curl.h>

namespace desktop {

// Runs HTTP requests one at a time on a worker thread: start() queues a job, loop() has perform()
// do the transfer, and poll() runs the callbacks on its caller's thread. One mutex guards both
// queues and the stop flag. The destructor drops queued jobs and joins the worker, so it can wait
// out one transfer; callbacks not yet polled never run.
HttpWorker::~HttpWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    todo_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HttpWorker::start(const std::string& url, const std::string& body, host::Platform::HttpDone done) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thread_.joinable()) {
    // Runs once, before the worker exists: thread_ stays joinable until the destructor joins it.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    thread_ = std::thread([this] { loop(); });
  }
  todo_.push_back(Job{url, body, std::move(done), {}});
  wake_.notify_one();
}

void HttpWorker::poll() {
  std::deque<Job> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done.swap(finished_);
  }
  // The mutex is released by now, so a callback may call start() without deadlock.
  for (Job& job : done) job.done(job.answer);
}

void HttpWorker::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
    if (stopping_) return;
    Job job = std::move(todo_.front());
    todo_.pop_front();
    // Unlocked for the transfer, or start() and poll() would block for its whole length.
    lock.unlock();
    perform(job);
    lock.lock();
    finished_.push_back(std::move(job));
  }
}

static size_t collect(char* data, size_t size, size_t count, void* out) {
  auto* body = static_cast<std::string*>(out);
  size_t n = size * count;
  if (body->size() + n > HttpWorker::kMaxAnswer) return 0;  // too long: the transfer fails
  body->append(data, n);
  return n;
}

void HttpWorker::perform(Job& job) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    job.answer.error = "libcurl cannot start";
    return;
  }
  curl_slist* headers = nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job.answer.body);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // every coding this libcurl decodes (zstd for recordings)
  if (!job.body.empty()) {
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so job.body must stay unchanged until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job.body.size()));
  }
  CURLcode rc = curl_easy_perform(curl);
  // An HTTP refusal still counts as CURLE_OK: a 404 gives status 404 and no error text, while
  // status 0 means the transfer failed.
  if (rc == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    job.answer.status = int(status);
  } else {
    job.answer.status = 0;
    job.answer.body.clear();
    job.answer.error = curl_easy_strerror(rc);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

}  // namespace desktop
