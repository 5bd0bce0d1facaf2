// The databases the server's tests run on: an SQLite file in a fresh folder, and a fresh schema
// of the PostgreSQL database named by KOBI_TEST_POSTGRES (skipped when it is not set).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "../common/temp_folder.h"
#include "database.h"
#include "store.h"
#include "submission.h"

class Backend : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scores::initCrypto());
    if (GetParam() == "sqlite") {
      where_ = folder_.path() + "/scores.sqlite";
      return;
    }
    const char* url = std::getenv("KOBI_TEST_POSTGRES");
    if (!url || !*url) GTEST_SKIP() << "KOBI_TEST_POSTGRES names no PostgreSQL database";
    static std::atomic<int> counter{0};
    schema_ = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    admin_ = scores::openDatabase(url);
    admin_->run("CREATE SCHEMA " + schema_);
    std::string base = url;
    where_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
  }
  void TearDown() override {
    if (admin_) admin_->run("DROP SCHEMA " + schema_ + " CASCADE");
  }

  /// A store on this backend whose clock is `now`.
  std::unique_ptr<scores::Store> open(int connections = 2) {
    return std::make_unique<scores::Store>(where_, connections, [this] { return now.load(); });
  }
  /// A signed, checked submission of `recording` by `keys`.
  scores::Submission submission(const scores::KeyPair& keys, const std::string& name, long long distance,
                                const std::string& recording, const std::vector<std::string>& segments = {}) {
    auto parsed =
        scores::parseSubmission(scores::submissionBody(keys, name, {distance, distance}, recording, segments));
    EXPECT_TRUE(parsed.submission) << parsed.refusal.reason;
    return parsed.submission.value_or(scores::Submission{});
  }

  std::atomic<long long> now{1'798'761'600};  // 2027-01-01T00:00:00Z, a Friday
  const std::string& where() const { return where_; }

 private:
  TempFolder folder_{"kobi-scores"};
  std::string where_, schema_;
  std::unique_ptr<scores::Database> admin_;
};

#define BACKENDS(suite) INSTANTIATE_TEST_SUITE_P(Db, suite, ::testing::Values("sqlite", "postgres"), \
                                                 [](const auto& info) { return info.param; })
