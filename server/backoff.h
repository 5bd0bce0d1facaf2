// Retrying after a failure that may last (a full disk, a database gone away): the wait doubles
// up to a ceiling while the failures go on, and a message repeated is told once, then counted,
// so an operator's log shows the fault without being flooded by it.
#pragma once

#include <string>

namespace scores {

class Backoff {
 public:
  Backoff(double firstSeconds, double mostSeconds) : first_(firstSeconds), most_(mostSeconds) {}
  /// A failure at `now` (seconds) saying `message`: how long to wait before trying again, and in
  /// `tell` what to log now ("" when the same message was told less than a minute ago).
  double failed(const std::string& message, double now, std::string& tell);
  /// A success: the next failure waits the first wait again. In `tell`, the count of repeats
  /// not yet told, if any.
  void succeeded(std::string& tell);

 private:
  double first_, most_, wait_ = 0, toldAt_ = 0;
  std::string last_;
  long long untold_ = 0;
};

}  // namespace scores
