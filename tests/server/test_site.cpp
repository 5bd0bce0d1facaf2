// The web build served beside the API: the brotli copies, caching, validators and types, through
// a real server on a loopback port, against a small folder laid out like the web build's.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "../common/temp_folder.h"
#include "api.h"
#include "scores_process.h"
#include "site.h"
#include "submission.h"

using namespace scores;

namespace {

// Asks a running server for files over real HTTP and compares status, body and headers with what
// was written to disk. The fixture fills a temporary site folder, binds an Api to a free port,
// runs its serve loop on a second thread and points an httplib client at it. The bodies name their
// source, so "BR js" in an answer shows that the .br copy was picked. Tests may add or rewrite
// files while the server runs. The last one repeats the main checks against the server started as
// a process of its own.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";

// Replaces a file that is already there. The stream is a temporary, closed by the end of the
// statement, so a request made next finds the whole text on disk.
void write(const std::string& file, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A site folder with what the web build writes: pages, the runtime, hashed packages with their
// brotli copies, the service worker, the manifest and icons.
class SiteTest : public ::testing::Test {
 protected:
  // The store must exist before the Api that refers to it, and the port must be bound before the
  // client is built with it. serve() has its own thread so that the test's thread is free to send
  // requests.
  void SetUp() override {
    ASSERT_TRUE(initCrypto());
    site = folder.path() + "/site";
    write(site + "/index.html", "<title>Kobi</title>");
    write(site + "/index.html.br", "BR index");
    write(site + "/kobi.js", "var Module;");
    write(site + "/kobi.js.br", "BR js");
    // The length is given because the text starts with a zero byte: without it the string would
    // end there and the file would be empty.
    write(site + "/kobi.wasm", std::string("\0asm and much more", 18));
    write(site + "/kobi.wasm.br", "BR wasm");
    write(site + "/sw.js", "self.addEventListener");
    write(site + "/manifest.webmanifest", "{}");
    write(site + "/kobi_icon_192.png", "png");
    write(site + "/kobi.conf", "scores_url = https://scores.example/\n");
    write(site + "/data/packs.js", "KOBI_PACKS=[]");
    write(site + "/data/main-0123456789ab.pack", "main pack");
    write(site + "/data/main-0123456789ab.pack.br", "BR main");
    write(site + "/data/music-fedcba987654.pack", "music");
    write(site + "/data/cover.webp", "webp");
    store = std::make_unique<Store>(folder.path() + "/scores.sqlite", 1);
    ApiOptions options;
    options.site = site;
    api = std::make_unique<Api>(*store, options);
    port = api->bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    serving = std::thread([this] { api->serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    // The .br files hold plain words, not brotli data, so a client that tried to decode them would
    // fail.
    client->set_decompress(false);  // the bytes as sent
  }
  // Runs also when SetUp stopped early, hence the two checks. stop() comes before join(), which
  // waits for serve() to return, and the thread must be joined before the fixture goes: destroying
  // a joinable std::thread ends the program.
  void TearDown() override {
    if (api) api->stop();
    if (serving.joinable()) serving.join();
  }
  httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
    if (!headers.count("Accept-Encoding")) headers.emplace("Accept-Encoding", "identity");
    return client->Get(path, headers);
  }

  TempFolder folder{"kobi-site"};
  std::string site;
  std::unique_ptr<Store> store;
  std::unique_ptr<Api> api;
  int port = 0;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
};

// Names compare without regard to case and only as whole words, a q of zero refuses, and * stands
// for codings not named. In "br;q=0, *" the refusal of br by name outweighs the star, while "gzip,
// *;q=0.1" lets br in through it.
TEST(SiteEncoding, BrotliIsTakenOnlyWhenTheClientAcceptsIt) {
  struct Case {
    const char* header;
    bool br;
  } cases[] = {
      {"br", true},      {"gzip, deflate, br, zstd", true},
      {"BR", true},      {"gzip;q=1.0, br;q=0.5", true},
      {"*", true},       {"", false},
      {"gzip", false},   {"identity", false},
      {"br;q=0", false}, {"br;q=0.0, gzip", false},
      {"*;q=0", false},  {"br;q=0, *", false},
      {"brotli", false}, {"gzip, *;q=0.1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(acceptsEncoding(c.header, "br"), c.br) << c.header;
}

// A pack with a hash in its name may be cached for good, since new content comes under a new name.
// Names that stay the same between builds, /data/packs.js among them, must be asked about again.
// The music pack has no .br copy, so its plain bytes go out even to a client that accepts br.
TEST_F(SiteTest, EachFileGoesOutWithItsTypeItsCachingAndTheBrotliCopyWhenAccepted) {
  struct Case {
    const char* path;
    const char* accept;
    const char *body, *type, *encoding, *cache;
  } cases[] = {
      {"/", "gzip, deflate, br", "BR index", "text/html; charset=utf-8", "br", "no-cache"},
      {"/", "identity", "<title>Kobi</title>", "text/html; charset=utf-8", "", "no-cache"},
      {"/index.html", "gzip, br;q=0", "<title>Kobi</title>", "text/html; charset=utf-8", "", "no-cache"},
      {"/kobi.js", "br", "BR js", "text/javascript; charset=utf-8", "br", "no-cache"},
      {"/kobi.wasm", "gzip, br", "BR wasm", "application/wasm", "br", "no-cache"},
      {"/data/main-0123456789ab.pack", "br", "BR main", "application/octet-stream", "br", kImmutable},
      {"/data/main-0123456789ab.pack", "identity", "main pack", "application/octet-stream", "", kImmutable},
      {"/data/music-fedcba987654.pack", "br", "music", "application/octet-stream", "", kImmutable},
      {"/data/packs.js", "br", "KOBI_PACKS=[]", "text/javascript; charset=utf-8", "", "no-cache"},
      {"/sw.js", "br", "self.addEventListener", "text/javascript; charset=utf-8", "", "no-cache"},
      {"/manifest.webmanifest", "br", "{}", "application/manifest+json", "", "no-cache"},
      {"/kobi_icon_192.png", "br", "png", "image/png", "", "no-cache"},
      {"/data/cover.webp", "br", "webp", "image/webp", "", "no-cache"},
      {"/kobi.conf", "br", "scores_url = https://scores.example/\n", "text/plain; charset=utf-8", "",
       "no-cache"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " accepting " + c.accept);
    auto res = get(c.path, {{"Accept-Encoding", c.accept}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, c.body);
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding);
    EXPECT_EQ(res->get_header_value("Cache-Control"), c.cache);
    // Expected even where the plain file goes out: a shared cache must not hand a stored answer to
    // a client with another Accept-Encoding.
    EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_FALSE(res->get_header_value("ETag").empty());
  }
}

// If-None-Match is held against the tag of the copy this very request would get, so brTag gives
// 304 when br is accepted and 200 with identity. A list, the weak W/ form and * can match too.
TEST_F(SiteTest, ARevalidationOfAnUnchangedFileIsAnswered304AndOfAChangedOne200) {
  auto plain = get("/kobi.wasm");
  auto brotli = get("/kobi.wasm", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(plain && brotli);
  const std::string tag = plain->get_header_value("ETag"), brTag = brotli->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_NE(tag, brTag);  // two representations, two tags
  struct Case {
    const char* accept;
    std::string ifNoneMatch;
    int status;
  } cases[] = {
      {"identity", tag, 304},   {"identity", "\"other\", W/" + tag, 304},
      {"identity", "*", 304},   {"identity", "\"stale\"", 200},
      {"identity", brTag, 200},  // the brotli copy's tag does not stand for the plain file
      {"br", brTag, 304},       {"br", tag, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.accept) + " If-None-Match: " + c.ifNoneMatch);
    auto res = get("/kobi.wasm", {{"Accept-Encoding", c.accept}, {"If-None-Match", c.ifNoneMatch}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("ETag"), std::string(c.accept) == "br" ? brTag : tag);
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache");
    if (c.status == 304) {
      EXPECT_EQ(res->body, "");
    }
  }
  // A new build of the file: the old tag no longer matches.
  write(site + "/kobi.wasm", "a new build, longer than the last");
  // The new text is 33 bytes against 18 before, so the builds differ in size even if both were
  // written within one tick of the file clock. get() asks for identity by default, which keeps the
  // old .br copy out of this.
  auto changed = get("/kobi.wasm", {{"If-None-Match", tag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "a new build, longer than the last");
  EXPECT_NE(changed->get_header_value("ETag"), tag);
}

TEST_F(SiteTest, HeadAnswersTheHeadersOfAGetWithoutTheBody) {
  httplib::Headers br{{"Accept-Encoding", "br"}};
  auto head = client->Head("/data/main-0123456789ab.pack", br);
  auto full = client->Get("/data/main-0123456789ab.pack", br);
  ASSERT_TRUE(head && full);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->body, "");
  // The length is that of the copy chosen, 7 bytes for "BR main", not the 9 of the plain pack.
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(std::string("BR main").size()));
  for (const char* h : {"Content-Type", "Content-Encoding", "Cache-Control", "ETag", "Vary"})
    EXPECT_EQ(head->get_header_value(h), full->get_header_value(h)) << h;
}

TEST_F(SiteTest, TheCompressedCopyIsNotAWayOutOfTheFolder) {
  // Only the .br is written, here and for .hidden, with no plain file beside it. A 200 could come
  // only from the copy, so the 404s show that a copy alone does not make a path servable.
  write(folder.path() + "/scores.txt.br", "outside");
  write(site + "/.hidden.br", "hidden");
  for (const char* path : {"/../scores.txt", "/%2e%2e/scores.txt", "/.hidden", "/data/../../scores.txt"}) {
    auto res = get(path, {{"Accept-Encoding", "br"}});
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
}

// The web build keeps its own work in the folder it ships from (the CMake tree, the toolchain's
// downloads, its log, the browser tests' pages): none of it goes out, only what the page loads.
TEST_F(SiteTest, OnlyWhatTheWebBuildShipsIsServedNotItsWorkFolders) {
  write(site + "/cmake/CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=/home/someone/kobi");
  write(site + "/apt/jansson_2.14.dsc", "source");
  write(site + "/configure.log", "cmake -S /home/someone/kobi");
  write(site + "/tests/graphics_test.html", "<p>test</p>");
  write(site + "/screenshots/run.jpg", "jpeg");
  write(site + "/data/deeper/x.pack", "deeper");
  struct Case {
    const char* path;
    int status;
  } cases[] = {
      {"/cmake/CMakeCache.txt", 404}, {"/apt/jansson_2.14.dsc", 404}, {"/configure.log", 404},
      {"/tests/graphics_test.html", 404}, {"/tests/", 404}, {"/data/", 404}, {"/data/deeper/x.pack", 404},
      {"/screenshots/run.jpg", 200}, {"/data/cover.webp", 200}, {"/", 200},
  };
  for (const auto& c : cases) {
    auto res = get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
  }
}

// The shipped binary, as `serve-scores.sh` runs it: the same answers as the library's.
TEST_F(SiteTest, TheServerBinaryServesTheSiteSo) {
  // The fixture's own server is running too and reads the same site folder. The process gets a
  // separate data folder, so the two do not share a database.
  ScoresProcess server({"--data", folder.path() + "/binary", "--site", site});
  ASSERT_GT(server.port(), 0) << server.log();
  httplib::Client binary("127.0.0.1", server.port());
  binary.set_decompress(false);
  auto pack = binary.Get("/data/main-0123456789ab.pack", {{"Accept-Encoding", "gzip, br"}});
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->body, "BR main");
  EXPECT_EQ(pack->get_header_value("Content-Encoding"), "br");
  EXPECT_EQ(pack->get_header_value("Cache-Control"), kImmutable);
  auto again =
      binary.Get("/data/main-0123456789ab.pack",
                 {{"Accept-Encoding", "gzip, br"}, {"If-None-Match", pack->get_header_value("ETag")}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
}

}  // namespace
