// libFuzzer target: a submitted run's body as the scores server parses it (JSON, hex, base64,
// the signature check and the name cleaning) never crashes, whatever arrives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "names.h"
#include "submission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = scores::initCrypto();
  if (!ready) return 0;
  const std::string body(reinterpret_cast<const char*>(data), size);
  scores::Parsed parsed = scores::parseSubmission(body);
  if (parsed.submission && parsed.submission->name.empty()) __builtin_trap();  // a kept name is never empty
  scores::cleanName(body);
  return 0;
}
