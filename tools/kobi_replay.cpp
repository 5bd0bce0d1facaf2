// kobi-replay: the replayer alone, without SDL or a window: `kobi-replay --replay FILE
// [--resources DIR] [--any-version]` prints what `kobi --replay FILE` prints. Small to build, so
// that other compilers and optimisation levels can check that a recording replays the same on
// them. --any-version replays a recording made by another version of the game too: the corpus
// of old runs, which shows that a change of the code changed nothing that plays.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "replay.h"

namespace {

// Resources/ beside this binary.
std::string besideBinary() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "Resources";
  std::string path(buf, size_t(n));
  return path.substr(0, path.rfind('/')) + "/Resources";
}

int usage() {
  std::fprintf(stderr, "usage: kobi-replay --replay FILE [--resources DIR] [--any-version]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, resources = besideBinary();
  bool anyVersion = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--any-version")
      anyVersion = true;
    else if ((a == "--replay" || a == "--resources") && i + 1 < argc)
      (a == "--replay" ? file : resources) = argv[++i];
    else
      return usage();
  }
  if (file.empty()) return usage();
  host::Recording run;
  host::ReplayOutcome out;
  // Loading refuses a recording of another version; with --any-version only that refusal is
  // passed over: the file has been read and parsed whole by then.
  bool loaded = host::loadRecording(file, run, out.error);
  if (!loaded && anyVersion && out.error.rfind("recorded by game version ", 0) == 0) loaded = true;
  if (!loaded)
    out.ok = false;
  else
    out = host::replay(run, host::ReplayOptions{resources, anyVersion});
  std::printf("%s\n", host::outcomeJson(out).c_str());
  return out.ok ? 0 : 1;
}
