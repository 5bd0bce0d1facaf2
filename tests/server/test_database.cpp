// Opening the database: a PostgreSQL address's password never reaches a message, and an SQLite
// file that cannot be opened for writing is named with the reason, read-only said as such, and
// a failed opening gives back its file and memory; connections opening a new file together all
// open it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "../common/temp_folder.h"
#include "database.h"
#include "store.h"

using namespace scores;

namespace {

std::string openingError(const std::string& where) {
  try {
    Store store(where, 1);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(PostgresAddress, APasswordNeverReachesAMessage) {
  const char* secret = "Tr0ub4dor";
  const std::string addresses[] = {
      std::string("postgresql://kobi:") + secret + "%zz@127.0.0.1:1/scores",     // a malformed escape
      std::string("postgresql://kobi:") + secret + "%4@127.0.0.1:1/scores",      // cut short
      std::string("postgres://kobi:") + secret + "@127.0.0.1:1/scores?sslmode=nonsense",
      std::string("postgresql://kobi@127.0.0.1:1/scores?password=") + secret + "%zz",
      std::string("postgresql://kobi@127.0.0.1:1/scores?connect_timeout=1&password=") + secret + "&x=%zz",
      std::string("postgresql://kobi:") + secret + "@127.0.0.1:1/scores?connect_timeout=1",  // nobody listens
  };
  for (const auto& a : addresses) {
    const std::string why = openingError(a);
    EXPECT_FALSE(why.empty()) << a;
    EXPECT_EQ(why.find("Tr0ub"), std::string::npos) << why;
    EXPECT_EQ(why.find("4dor"), std::string::npos) << why;
  }
}

TEST(PostgresAddress, ThePasswordIsTakenOutAndMasked) {
  struct Case {
    std::string where, address, password, masked;
    bool malformed;
  } cases[] = {
      {"postgresql://u:p%40ss@h/db", "postgresql://u@h/db", "p@ss", "postgresql://u:***@h/db", false},
      {"postgresql://u@h/db?sslmode=require&password=x%20y", "postgresql://u@h/db?sslmode=require", "x y",
       "postgresql://u@h/db?sslmode=require&password=***", false},
      {"postgresql://u@h/db?password=x&sslmode=require", "postgresql://u@h/db?sslmode=require", "x",
       "postgresql://u@h/db?password=***&sslmode=require", false},
      {"postgresql://u@h:5432/db", "postgresql://u@h:5432/db", "", "postgresql://u@h:5432/db", false},
      {"postgresql://h:5432/db", "postgresql://h:5432/db", "", "postgresql://h:5432/db", false},  // a port, no user
      {"postgresql://u:s%zz@h/db", "", "", "postgresql://u:***@h/db", true},
      {"postgresql://u:s%0@h/db", "", "", "postgresql://u:***@h/db", true},
  };
  for (const auto& c : cases) {
    auto split = splitPostgresAddress(c.where);
    EXPECT_EQ(maskedAddress(c.where), c.masked) << c.where;
    EXPECT_EQ(!split.error.empty(), c.malformed) << c.where << ": " << split.error;
    if (c.malformed) {
      EXPECT_EQ(split.error.find("s%"), std::string::npos) << split.error;
      continue;
    }
    EXPECT_EQ(split.address, c.address) << c.where;
    EXPECT_EQ(split.password, c.password) << c.where;
    EXPECT_EQ(split.hasPassword, !c.password.empty()) << c.where;
  }
  EXPECT_EQ(maskedAddress("/var/lib/kobi/scores.sqlite"), "/var/lib/kobi/scores.sqlite");
}

// An SQLite file the server may not write. Root writes anything, so the opening is tried in a
// child process that runs as nobody when the tests run as root.
class SqliteOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = geteuid() == 0;
    chmod(folder_.path().c_str(), 0755);
  }
  // A folder for the server's user, with a database made in it.
  std::string folderWithDatabase(const std::string& name) {
    const std::string dir = folder_.path() + "/" + name;
    mkdir(dir.c_str(), 0755);
    Store(dir + "/scores.sqlite", 1);
    giveAway(dir);
    giveAway(dir + "/scores.sqlite");
    return dir;
  }
  void giveAway(const std::string& path) {
    if (root_) {
      EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
    }
  }
  // What opening a store on `where` says, as the server's user.
  std::string openedAsServer(const std::string& where) {
    return asServer([&] { return openingError(where); });
  }
  // What `work` says when run as the server's user.
  std::string asServer(const std::function<std::string()>& work) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
      close(out[0]);
      if (root_ && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      const std::string why = work();
      const ssize_t n = write(out[1], why.data(), why.size());
      _exit(n == ssize_t(why.size()) ? 0 : 4);
    }
    close(out[1]);
    std::string why;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) why.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the opening process failed";
    return why;
  }
  TempFolder folder_{"kobi-scores-open"};
  bool root_ = false;
};

TEST_F(SqliteOpening, EachFailureNamesThePathAndTheCause) {
  const std::string readOnlyFile = folderWithDatabase("file") + "/scores.sqlite";
  chmod(readOnlyFile.c_str(), 0444);
  const std::string readOnlyFolder = folderWithDatabase("folder");
  if (root_) {
    ASSERT_EQ(chown(readOnlyFolder.c_str(), 0, 0), 0);
  }
  chmod(readOnlyFolder.c_str(), 0555);
  const std::string aFolder = folderWithDatabase("is-a-folder");
  struct Case {
    std::string where;
    std::vector<std::string> said;
  } cases[] = {
      {readOnlyFile, {readOnlyFile, "read-only"}},
      {readOnlyFolder + "/scores.sqlite", {readOnlyFolder + "/scores.sqlite", "the folder " + readOnlyFolder + " is read-only"}},
      {folder_.path() + "/missing/scores.sqlite", {folder_.path() + "/missing/scores.sqlite", "No such file or directory"}},
      {aFolder, {aFolder, "cannot open the database"}},
  };
  for (const auto& c : cases) {
    const std::string why = openedAsServer(c.where);
    for (const auto& part : c.said) EXPECT_NE(why.find(part), std::string::npos) << "\"" << why << "\" lacks " << part;
  }
  chmod(readOnlyFolder.c_str(), 0755);
  EXPECT_EQ(openedAsServer(aFolder + "/scores.sqlite"), "") << "a writable one opens";
}

namespace {

size_t openDescriptors() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    n += entry.is_symlink() ? 1 : 0;
  return n;
}

}  // namespace

// A verifier retries a database that fails to open every 30 s: a failed opening gives back its
// file and its memory, whichever step failed (here the switch to a write-ahead log of a new,
// empty file in a read-only folder, which fails after its statement was prepared).
TEST_F(SqliteOpening, AFailedOpeningLeavesNoHandleBehind) {
  const std::string readOnlyFolder = folder_.path() + "/folder";
  mkdir(readOnlyFolder.c_str(), 0755);
  std::ofstream(readOnlyFolder + "/scores.sqlite").close();
  giveAway(readOnlyFolder + "/scores.sqlite");
  if (root_) {
    ASSERT_EQ(chown(readOnlyFolder.c_str(), 0, 0), 0);
  }
  chmod(readOnlyFolder.c_str(), 0555);
  const std::string left = asServer([&] {
    openingError(readOnlyFolder + "/scores.sqlite");  // SQLite's own start-up allocations, once
    const size_t files = openDescriptors();
    const long long memory = sqlite3_memory_used();
    std::string failed;
    for (int i = 0; i < 5; ++i) failed += openingError(readOnlyFolder + "/scores.sqlite").empty() ? "" : "x";
    return failed + " files " + std::to_string(openDescriptors() - files) + ", bytes " +
           std::to_string(sqlite3_memory_used() - memory);
  });
  chmod(readOnlyFolder.c_str(), 0755);
  EXPECT_EQ(left, "xxxxx files 0, bytes 0");
}

// Servers and verifiers started together open a file none of them has made yet: each one's
// switch to the write-ahead log meets the others' locks, and none may fail for it. Several
// rounds, as a single one loses the race only now and then.
TEST(SqliteOpeningTogether, EveryConnectionToANewFileOpens) {
  TempFolder folder("kobi-scores-together");
  std::vector<std::string> failures;
  std::mutex mutex;
  for (int round = 0; round < 60; ++round) {
    const std::string where = folder.path() + "/round" + std::to_string(round) + ".sqlite";
    std::vector<std::thread> opening;
    for (int i = 0; i < 6; ++i)
      opening.emplace_back([&] {
        try {
          openDatabase(where)->run("SELECT 1");
        } catch (const std::exception& e) {
          std::lock_guard<std::mutex> lock(mutex);
          failures.push_back(e.what());
        }
      });
    for (auto& t : opening) t.join();
  }
  EXPECT_TRUE(failures.empty()) << failures.size()
                                << " failed, the first: " << (failures.empty() ? "" : failures.front());
}
