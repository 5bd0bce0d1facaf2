// Command-line parsing: good command lines and the one-line errors of bad ones.
#include <gtest/gtest.h>

#include "options.h"

namespace {

// The parser takes the known screen names as an argument, so this list stands in for the game's
// own. Its order matters: the "Nowhere" case below expects the error to list the names in this
// order, joined by commas.
const std::vector<std::string> kScreens = {"IntroLayer", "Main_page", "GameScene"};

// The check is a plain function pointer, so the lambdas in the table must capture nothing. Each
// looks only at the fields its own arguments set.
struct Good {
  std::vector<std::string> args;
  void (*check)(const host::Options&);
};

TEST(Options, DefaultsWithoutArguments) {
  host::ParseResult r = host::parseOptions({}, kScreens);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_FALSE(r.options.headless);
  EXPECT_EQ(r.options.width, 1024);
  EXPECT_EQ(r.options.height, 768);
  EXPECT_EQ(r.options.store, host::StoreMode::Unavailable);
  // The seed is optional because 0 is a usable seed: "--seed 0" must give a value of 0, while no
  // option at all must give no value.
  EXPECT_FALSE(r.options.seed.has_value());
  EXPECT_EQ(r.options.start, "");
  EXPECT_EQ(r.options.settings, "");
  EXPECT_FALSE(r.options.sizeGiven);  // the remembered window size may be used
  EXPECT_FALSE(r.options.version);
}

TEST(Options, GoodCommandLines) {
  const Good cases[] = {
      {{"--headless"}, [](const host::Options& o) { EXPECT_TRUE(o.headless); }},
      {{"--headless", "--script", "s.jsonl"}, [](const host::Options& o) { EXPECT_EQ(o.script, "s.jsonl"); }},
      {{"--size", "800x600"},
       [](const host::Options& o) {
         EXPECT_EQ(o.width, 800);
         EXPECT_EQ(o.height, 600);
         EXPECT_TRUE(o.sizeGiven);
       }},
      {{"--version"}, [](const host::Options& o) { EXPECT_TRUE(o.version); }},
      {{"--fullscreen"}, [](const host::Options& o) { EXPECT_TRUE(o.fullscreen); }},
      {{"--seed", "0"}, [](const host::Options& o) { EXPECT_EQ(o.seed, 0u); }},
      {{"--seed", "4294967295"}, [](const host::Options& o) { EXPECT_EQ(o.seed, 4294967295u); }},
      {{"--start", "GameScene"}, [](const host::Options& o) { EXPECT_EQ(o.start, "GameScene"); }},
      {{"--store", "sandbox"}, [](const host::Options& o) { EXPECT_EQ(o.store, host::StoreMode::Sandbox); }},
      {{"--store", "unavailable"},
       [](const host::Options& o) { EXPECT_EQ(o.store, host::StoreMode::Unavailable); }},
      {{"--settings", "/tmp/a b.txt"}, [](const host::Options& o) { EXPECT_EQ(o.settings, "/tmp/a b.txt"); }},
      {{"--config", "k.conf", "--resources", "/r"},
       [](const host::Options& o) {
         EXPECT_EQ(o.config, "k.conf");
         EXPECT_EQ(o.resources, "/r");
       }},
      {{"--help"}, [](const host::Options& o) { EXPECT_TRUE(o.help); }},
      {{"--stats"}, [](const host::Options& o) { EXPECT_TRUE(o.stats); }},
      {{"--replay", "r.txt", "--window", "-h"},
       [](const host::Options& o) {
         EXPECT_EQ(o.replay, "r.txt");
         EXPECT_TRUE(o.window);
         EXPECT_TRUE(o.help);
         EXPECT_FALSE(o.headless);
       }},
  };
  for (const Good& c : cases) {
    host::ParseResult r = host::parseOptions(c.args, kScreens);
    // A fatal assertion, so that no check reads the options of a command line that failed to
    // parse.
    ASSERT_TRUE(r.ok()) << c.args[0] << ": " << r.error;
    c.check(r.options);
  }
}

TEST(Options, EveryOptionOfTheSynopsisIsExplainedAndParsed) {
  const std::string text = host::usage();
  // The synopsis is everything before the first line that starts with two spaces and a dash, which
  // is where the explanations begin.
  const std::string synopsis = text.substr(0, text.find("\n  -"));
  std::vector<std::string> names;
  // Each name runs from its dashes to the first character that is neither a lower-case letter nor
  // a dash, so "--size WxH" would give "--size". The next search starts two characters on, past
  // the dashes just found.
  for (size_t at = synopsis.find("--"); at != std::string::npos; at = synopsis.find("--", at + 2))
    names.push_back(synopsis.substr(at, synopsis.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2) - at));
  // Without this, a synopsis in which the search found no names would pass, as the loop below
  // would have nothing to check.
  ASSERT_GT(names.size(), 5u) << synopsis;
  for (const std::string& name : names) {
    // The space or comma after the name keeps one option from passing on the line of a longer one:
    // "--set" would not match the line of "--settings".
    const bool explained = text.find("\n  " + name + " ") != std::string::npos ||
                           text.find("\n  " + name + ",") != std::string::npos;
    EXPECT_TRUE(explained) << name << " has no line of its own in:\n" << text;
    // An option given alone may still fail for lack of a value or of a partner option, so only the
    // "unknown option" error counts against it.
    EXPECT_EQ(host::parseOptions({name}, kScreens).error.find("unknown option"), std::string::npos) << name;
  }
}

TEST(Options, BadCommandLinesGiveOneLine) {
  struct Bad {
    std::vector<std::string> args;
    // A fragment the message must contain. Where it is only the option's name, the rest of the
    // wording is free to change.
    const char* mentions;
  };
  const Bad cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--size"}, "needs a value"},
      {{"--size", "1024"}, "--size"},
      {{"--size", "0x768"}, "--size"},
      {{"--size", "-5x768"}, "--size"},
      {{"--size", "1024x768x2"}, "--size"},
      {{"--size", "99999x768"}, "--size"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seed", "12abc"}, "--seed"},
      {{"--start", "Nowhere"}, "IntroLayer, Main_page, GameScene"},
      {{"--store", "paid"}, "--store"},
      {{"--settings", ""}, "--settings"},
      {{"--script", "s.jsonl"}, "--headless"},
      {{"--start", ""}, "option --start needs a non-empty value"},
      {{"--replay"}, "option --replay needs a value"},
      {{"--window"}, "--window needs --replay FILE"},
      {{"--replay", "r.txt", "--headless"}, "--replay needs no --headless"},
      {{"--script", "s.jsonl", "--window"}, "--window needs --replay FILE"},  // the last mismatch is told
      {{"--headless", "--bogus", "--size", "1x1"}, "unknown option \"--bogus\""},  // the first bad option
  };
  for (const Bad& c : cases) {
    host::ParseResult r = host::parseOptions(c.args, kScreens);
    EXPECT_FALSE(r.ok()) << c.args[0];
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    // A line break anywhere in the message fails, even one at its very end.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

}  // namespace
