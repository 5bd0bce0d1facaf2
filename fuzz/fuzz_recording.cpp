// Fuzz target: arbitrary bytes as a recorded run's file. Whatever the parser accepts must be
// written back to the very same file and parse again; nothing may crash or run past the bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  host::Recording run;
  std::string error;
  if (!host::parseRecording(input, run, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const std::string again = host::writeRecording(run);
  host::Recording back;
  if (!host::parseRecording(again, back, error) || host::writeRecording(back) != again) std::abort();
  if (back.events != run.events || back.steps != run.steps || back.settings != run.settings) std::abort();
  return 0;
}
