// Recorded runs as files and as a library: the file form keeps every kind of input exactly, the
// parser refuses malformed files with a reason, and a run played in-process (as every host plays
// it) replays to its recorded hashes, twice in one process, as the scores server uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../common/quiet_platform.h"
#include "../common/temp_folder.h"
#include "game_host.h"
#include "recording.h"
#include "replay.h"

namespace {

using host::Recording;
using host::RunEvent;

// Builds a touch or aim input. The frame is the number of frames played before it, so 0 comes
// before the first frame and, with seven steps, 7 comes after the last.
RunEvent point(uint32_t frame, RunEvent::Kind kind, RunEvent::Phase phase, float x, float y) {
  RunEvent e;
  e.frame = frame;
  e.kind = kind;
  e.phase = phase;
  e.x = x;
  e.y = y;
  return e;
}

// Builds the inputs that have no position. The tag and text matter to presses, a reply uses the
// text alone, and the other fields keep their defaults.
RunEvent with(uint32_t frame, RunEvent::Kind kind, int tag = 0, std::string text = "") {
  RunEvent e;
  e.frame = frame;
  e.kind = kind;
  e.tag = tag;
  e.text = std::move(text);
  return e;
}

// Every kind of input, texts that need escaping, steps that change, inputs before the first
// frame, between frames and after the last.
Recording sample() {
  // The screen shown, the previous segment, the random state and the day are left at their
  // defaults here; the tests that need them set them on their own copy.
  Recording r;
  r.version = "1.0.0+abcdef012345";
  r.player = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
  // The largest seed of 32 bits; one more, 4294967296, is among the malformed cases below.
  r.runSeed = 4294967295u;
  r.systemSeed = 7;
  r.width = 1024;
  r.height = 767.5f;
  // 0.3 has no exact binary form, so it comes back equal only if enough decimal digits are
  // written.
  r.fade = 0.3f;
  r.fadeColor[0] = 255;
  r.fadeColor[1] = 128;
  r.fadeColor[2] = 0;
  r.paused = true;
  // The second key holds a space, a percent sign, a hash and a line break, which would break a
  // line-based file if written raw. The values are the two ends of a 32-bit int; the lowest is
  // written as a subtraction because 2147483648 does not fit an int literal.
  r.settings = {{"coins", 500}, {"odd key=%#\n", -2147483647 - 1}, {"car", 2147483647}};
  // Seven frames in four runs of equal steps plus a last one that returns to the first length, so
  // the writer has to state a step again when it changes back. Zero and a full second are both
  // accepted; a step of 1.5 is refused below.
  r.steps = {1.0f / 60, 1.0f / 60, 0.02f, 0.02f, 0, 1.0f, 1.0f / 60};
  // The order within a frame is part of the recording. It also decides how moves are written,
  // since a move can be stored as the difference from the previous point of the same kind, touch
  // or aim.
  r.events = {
      point(0, RunEvent::Kind::Touch, RunEvent::Phase::Began, 991.5f, 735.5f),
      point(0, RunEvent::Kind::Touch, RunEvent::Phase::Ended, 0.1f, -3.25e-5f),
      point(1, RunEvent::Kind::Touch, RunEvent::Phase::Began, 100, 200),
      point(1, RunEvent::Kind::Touch, RunEvent::Phase::Moved, 100.125f, 199.5f),  // a step in eighths
      point(1, RunEvent::Kind::Aim, RunEvent::Phase::Began, 10, 20),
      point(1, RunEvent::Kind::Touch, RunEvent::Phase::Moved, 100.1f, 3),   // not an eighth: written whole
      point(1, RunEvent::Kind::Touch, RunEvent::Phase::Moved, 101, 3),
      point(1, RunEvent::Kind::Aim, RunEvent::Phase::Moved, -1e6f, 1e6f),   // the aim steps from its own point
      point(1, RunEvent::Kind::Touch, RunEvent::Phase::Moved, 100, 2.875f),
      with(2, RunEvent::Kind::Press, 6, "cross red.png"),
      [] {
        // The helper above has no parameter for a role, so this lambda, called on the spot, adds
        // one to a press.
        RunEvent e = with(2, RunEvent::Kind::Press, 2, "canon.png");
        e.role = "fire_cannon";
        return e;
      }(),
      point(2, RunEvent::Kind::Aim, RunEvent::Phase::Moved, 1e-7f, 333.333333f),
      with(3, RunEvent::Kind::Reply, 0, "{\"calling_method_name\": \"x\",\n \"p\": \"100% \xc3\xa9\"}"),
      with(5, RunEvent::Kind::Background),
      with(5, RunEvent::Kind::Foreground),
      with(6, RunEvent::Kind::Away),
      with(7, RunEvent::Kind::Press, -1, "tag -1"),
  };
  // Zero and all ones check that a hash keeps its leading zeros and its full 64 bits. With 7
  // frames and 17 inputs, these 3 hashes make the closing line "end 7 17 3".
  r.hashes = {0x0123456789abcdefull, 0, ~0ull};
  return r;
}

TEST(RecordingFile, KeepsEveryInputStepAndSettingExactly) {
  const Recording r = sample();
  const std::string text = host::writeRecording(r);
  Recording back;
  std::string error;
  ASSERT_TRUE(host::parseRecording(text, back, error)) << error << "\n" << text;
  EXPECT_EQ(back.version, r.version);
  EXPECT_EQ(back.player, r.player);
  EXPECT_EQ(back.runSeed, r.runSeed);
  EXPECT_EQ(back.systemSeed, r.systemSeed);
  EXPECT_EQ(back.width, r.width);
  EXPECT_EQ(back.height, r.height);
  EXPECT_EQ(back.fade, r.fade);
  EXPECT_EQ(back.fadeColor[1], 128);
  EXPECT_TRUE(back.paused);
  EXPECT_EQ(back.settings, r.settings);
  EXPECT_EQ(back.steps, r.steps);
  EXPECT_EQ(back.events, r.events);
  EXPECT_EQ(back.hashes, r.hashes);
  // Writing the parsed run again must give the same bytes. This also covers written values not
  // compared above, such as the first and last fade colours.
  EXPECT_EQ(host::writeRecording(back), text);
  // Moves between points at 1/8 pixel are written as steps in eighths.
  EXPECT_NE(text.find("\nt d 1 -4\n"), std::string::npos) << text;
  // The float nearest 100.1 needs nine significant digits to come back as the same value, hence
  // 100.099998.
  EXPECT_NE(text.find("\nt m 100.099998 3\n"), std::string::npos) << text;
  // This point lies on the eighth grid, but the one before it, at 100.1, does not, so a step in
  // eighths could not be exact and the point is written whole.
  EXPECT_NE(text.find("\nt m 101 3\n"), std::string::npos) << text;
  // From (101, 3) to (100, 2.875) is -1 and -0.125 pixels, which is -8 and -1 in eighths.
  EXPECT_NE(text.find("\nt d -8 -1\n"), std::string::npos) << text;
  // The aim moves from its own last point (10, 20), not from the touches in between: -1000010
  // times 8 is -8000080, and 999980 times 8 is 7999840.
  EXPECT_NE(text.find("\na d -8000080 7999840\n"), std::string::npos) << text;
  // Each step is widened from float to double before it is summed, so the expected value is built
  // the same way; 0.02 as a double would differ from 0.02f by more than the comparison allows.
  EXPECT_DOUBLE_EQ(back.seconds(), double(1.0f / 60) * 3 + double(0.02f) * 2 + 1.0);
}

TEST(RecordingFile, ASegmentKeepsItsScreenItsPlaceInTheChainAndTheRandomSource) {
  Recording r = sample();
  r.shown = "Store";
  // Sixty characters and four more make the 64 lower-case hex digits that the parser demands of a
  // segment's name.
  r.previous = std::string(60, 'a') + "0f9e";
  // The top bit is set, so a reader that went through a signed 64-bit number would fail here.
  r.random = 0xfedcba9876543210ull;
  Recording back;
  std::string error;
  ASSERT_TRUE(host::parseRecording(host::writeRecording(r), back, error)) << error;
  EXPECT_EQ(back.shown, "Store");
  EXPECT_EQ(back.previous, r.previous);
  EXPECT_EQ(back.random, r.random);
  EXPECT_TRUE(back.hasRandom);
  // A first segment names none before it.
  r.previous.clear();
  // The same object is parsed into again and still holds the old segment name, so the empty result
  // below also shows that the parser clears what an earlier file left.
  ASSERT_TRUE(host::parseRecording(host::writeRecording(r), back, error)) << error;
  EXPECT_EQ(back.previous, "");
  EXPECT_NE(host::writeRecording(r).find("\nprevious none\n"), std::string::npos);
}

TEST(RecordingFile, TheDailyChallengesRunNamesItsDayAndNoOtherDoes) {
  Recording r = sample();
  Recording back;
  std::string error;
  ASSERT_TRUE(host::parseRecording(host::writeRecording(r), back, error)) << error;
  EXPECT_EQ(back.daily, "");
  EXPECT_EQ(host::writeRecording(r).find("\ndaily "), std::string::npos);
  r.daily = "2027-01-04";
  const std::string text = host::writeRecording(r);
  ASSERT_TRUE(host::parseRecording(text, back, error)) << error;
  EXPECT_EQ(back.daily, "2027-01-04");
  EXPECT_EQ(host::writeRecording(back), text);
  std::string odd = text;
  // Both texts are 16 characters long, so only the form of the date changes and the lines after it
  // stay as they were.
  odd.replace(odd.find("daily 2027-01-04"), 16, "daily 2027-1-4xx");
  EXPECT_FALSE(host::parseRecording(odd, back, error));
  EXPECT_NE(error.find("YYYY-MM-DD"), std::string::npos) << error;
}

TEST(RecordingFile, ARunOfTheFormatBeforeChainsStillReads) {
  // An older file is made from a current one: the three lines that format 2 lacks are removed and
  // the format number in the first line is changed.
  std::string text = host::writeRecording(sample());
  for (const char* line : {"shown ", "previous ", "random "}) {
    const size_t at = text.find(std::string("\n") + line);
    // The match starts at the line break before the line, so the erase begins one past it and its
    // length takes in the line's own break. Nothing is left behind, not even an empty line.
    text.erase(at + 1, text.find('\n', at + 1) - at);
  }
  text.replace(0, text.find('\n'), "kobi-run 2");
  Recording back;
  std::string error;
  ASSERT_TRUE(host::parseRecording(text, back, error)) << error;
  // Format 2 has no line for the screen, so the parser fills in the screen that runs are played
  // on.
  EXPECT_EQ(back.shown, "GameScene");
  EXPECT_EQ(back.previous, "");
  EXPECT_FALSE(back.hasRandom);
  EXPECT_EQ(back.steps, sample().steps);
}

TEST(RecordingFile, SegmentsAreNamedByTheirSha256) {
  // Fills n bytes with 0, 7, 14 and so on, modulo 256. As 7 and 256 share no factor, no value
  // repeats within 256 bytes, so a block hashed twice or out of order would change the result.
  auto pattern = [](size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7) % 256);
    return s;
  };
  // SHA-256 adds at least 9 bytes of padding and works in blocks of 64. So 55 bytes still fit one
  // block (55 + 9 = 64) while 56 need two, and 119 fit two (119 + 9 = 128) while 120 need three.
  struct Case {
    std::string bytes;
    const char* hash;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first padded block
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Each side of the block boundaries (bytes 7i mod 256); the web build hashes with it too.
      {pattern(55), "576a1bf8d4478657e6dc4af9398544765c2a92cde28478b019235cfed315fc09"},
      {pattern(57), "a5534a9d0694341dfde5b1bb3d8addcb38bd46f44a629dc97b3f8fb2721b0720"},
      {pattern(63), "30b345906b493f06f69444b6521113511c242f30e29840462950035043682f1e"},
      {pattern(64), "d8bc63b4fc1156e5e7d95a418b9bf54cd3174bedbc2db40f74895349b229b3c0"},
      {pattern(65), "1ee23b0fbcaecc1aff4a9e8f1645f35ab2c8e13609cd73b68df8b5e3f63ce073"},
      {pattern(119), "7a6589821178918ca8d9edaba5abfc1e9b2669564f4469b66885379c1530b2c8"},
      {pattern(120), "655250427d56b1b0eeb8497d21428704273458a01772d6881b65c0abac0f8a98"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::hashOf(c.bytes), c.hash) << c.bytes.size() << " bytes";
}

TEST(RecordingFile, RunsOfEqualFramesTakeOneLine) {
  Recording r = sample();
  r.events.clear();
  r.steps.assign(18000, 1.0f / 60);  // five minutes
  const std::string text = host::writeRecording(r);
  // The step's length is stated once and the frames that share it are one count; 18000 frames at
  // 60 a second are 300 seconds.
  EXPECT_NE(text.find("\nf 18000\n"), std::string::npos);
  EXPECT_LT(text.size(), 1000u);
}

// A sample file with its first line starting with `prefix` replaced by `line`.
std::string withLine(const std::string& prefix, const std::string& line) {
  // The added line break lets the first line be found by the same search as the others, which
  // matches only at the start of a line. It is taken off again at the end.
  std::string text = "\n" + host::writeRecording(sample());
  const size_t at = text.find("\n" + prefix);
  // An empty result tells the caller that no line had this prefix. The refusal test checks for it,
  // since an empty file would be refused too, but for the wrong reason.
  if (at == std::string::npos) return "";
  const size_t end = text.find('\n', at + 1);
  return (text.substr(0, at + 1) + line + text.substr(end)).substr(1);
}

TEST(RecordingFile, RefusesMalformedFilesWithAReason) {
  const std::string good = host::writeRecording(sample());
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // Apart from the first two, each row spoils a good file in one place. The good file ends in "end
  // 7 17 3" and a line break, 11 bytes: dropping 10 leaves just the "e", and dropping 1 leaves a
  // complete line that is not ended. Both count as cut off.
  const std::vector<Case> cases = {
      {"empty", "", "empty"},
      {"another program's file", "#kobi-settings 1\ncoins=5\n", "not a recorded run"},
      {"a later format", withLine("kobi-run", "kobi-run 4"), "format 4"},
      {"the format before the player's key", withLine("kobi-run", "kobi-run 1"),
       "line 1: recording format 1 is not one this build reads (2 to 3)"},
      {"no screen named", withLine("shown", "random 0000000000000000"), "\"shown\""},
      {"a screen's name of odd bytes", withLine("shown", "shown Game%20Scene"), "letters, digits and _"},
      {"a previous segment cut short", withLine("previous", "previous 0123"), "64 lower-case hex"},
      {"no random state", withLine("random", "settings 0"), "\"random\""},
      {"no player line", withLine("player", "screen 1024 768"), "\"player\""},
      {"a player key cut short", withLine("player", "player 0123456789abcdef"), "64 lower-case hex"},
      {"a player key in capitals", withLine("player", "player " + std::string(64, 'A')), "64 lower-case hex"},
      {"a version of odd bytes", withLine("version", "version 1.0\x07%00"), "version"},
      {"seeds out of range", withLine("seeds", "seeds 4294967296 1"), "seeds"},
      {"no screen size", withLine("screen", "screen 0 768"), "screen"},
      {"a fade backwards", withLine("fade", "fade -1 0 0 0"), "fade"},
      {"a colour past 255", withLine("fade", "fade 0.3 256 0 0"), "colour"},
      {"paused neither 0 nor 1", withLine("paused", "paused 2"), "paused"},
      {"more settings counted than given", withLine("settings", "settings 4"), "setting"},
      {"a setting past 32 bits", withLine("coins", "coins 2147483648"), "setting"},
      {"a setting twice", withLine("car", "coins 1"), "twice"},
      {"frames before any step", withLine("s ", "f 1"), "before any step"},
      {"a step over a second", withLine("s ", "s 1.5"), "step"},
      {"a step that is not a number", withLine("s ", "s nan"), "step"},
      {"a touch without a phase", withLine("t b", "t x 1 2"), "phase"},
      {"a touch far off", withLine("t b", "t b 1e9 2"), "x and y"},
      {"a step with no touch before it", withLine("t b", "t d 1 2"), "before it"},
      {"a step far off", withLine("t d", "t d 2000000000 0"), "x and y"},
      {"a hash too short", withLine("h ", "h 0123"), "hash"},
      {"an unknown input", withLine("bg", "jump"), "unknown line"},
      {"frames past the bound", withLine("f ", "f 864001"), "frames"},
      {"counts that do not match", withLine("end", "end 7 7 3"), "do not match"},
      {"cut off", good.substr(0, good.size() - 10), "cut off"},
      {"something after the end", good + "bg\n", "follows"},
      {"a line end short", good.substr(0, good.size() - 1), "cut off"},
      {"carriage returns", withLine("play", "play\r"), "play"},
      {"too large", good + std::string(Recording::kMaxBytes, '\n'), "larger than"},
  };
  for (const Case& c : cases) {
    // An empty text is right only for the row named "empty"; in any other row it means withLine
    // found no line to replace, after a change of the format or of the sample.
    ASSERT_FALSE(c.bytes.empty() && std::string(c.what) != "empty") << c.what << ": the fixture did not apply";
    Recording out;
    std::string error;
    EXPECT_FALSE(host::parseRecording(c.bytes, out, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// A header and `body` (lines after "play"), closed with counts that match when `inputs` and
// `frames` are right: a file the limits alone decide.
std::string fileWith(const std::string& body, size_t frames, size_t inputs) {
  Recording r = sample();
  // With no steps, inputs or hashes, the writer gives the header and an empty body, and the body
  // is replaced below.
  r.steps.clear();
  r.events.clear();
  r.hashes.clear();
  std::string head = host::writeRecording(r);
  // The searched text is 6 characters long, so the cut falls just after the line break that ends
  // "play". The break in front keeps the match to a line of its own.
  head = head.substr(0, head.find("\nplay\n") + 6);
  // The closing counts are frames, inputs and hashes, and the hashes are always 0 here because
  // they were cleared above.
  return head + body + "end " + std::to_string(frames) + " " + std::to_string(inputs) + " 0\n";
}

// Gives the 1-based number of the "play" line by counting the line breaks before it, so that the
// expected line numbers still hold when the header gains or loses a line. The "player" line does
// not match, as a line break must follow "play".
size_t lineOfPlay() {
  const std::string head = fileWith("", 0, 0);
  return size_t(std::count(head.begin(), head.begin() + long(head.find("play\n")), '\n')) + 1;
}

std::string times(size_t n, const std::string& line) {
  std::string out;
  out.reserve(n * line.size());
  for (size_t i = 0; i < n; ++i) out += line;
  return out;
}

TEST(RecordingLimits, InputsPastWhatHandsMakeAreRefusedAtTheLineThatCrossesThem) {
  const size_t play = lineOfPlay();
  struct Case {
    const char* what;
    std::string body;
    // These go into the closing line, so for a file that should be kept they must be the true
    // totals, or it would be refused for its counts.
    size_t frames, inputs;
    size_t line;          // the line refused, counted from "play" (0: the file is whole)
    const char* reason;
  };
  // This line only sets the length of the frames that follow, one sixtieth of a second; the "f"
  // lines are what play them.
  const std::string step = "s 0.0166666675\n";
  // Two taps every frame: 120 a second, past the steady rate once the burst is spent.
  std::string drumming = step;
  // Four inputs a frame over 600 frames make the 2400 given in the table.
  for (int f = 0; f < 600; ++f) drumming += "t b 5 4\nt e 5 4\nt b 6 4\nt e 6 4\nf 1\n";
  // One tap a frame (60 a second) for ten minutes: a fast player, kept.
  std::string fast = step;
  // 36000 frames at 60 a second are 600 seconds, and the two inputs of each tap make 72000.
  for (int f = 0; f < 36000; ++f) fast += "t b 5 4\nt e 5 4\nf 1\n";
  std::string switching = step;
  for (int f = 0; f < 100; ++f) switching += "bg\nfg\nf 1\n";
  const Case cases[] = {
      {"the quadratic file: 262,056 taps before one frame", step + "f 1\n" + times(262056, "t b 5 4\n") + "f 1\n",
       2, 262056, 2 + 33, "more than 32 touches and presses before one frame (frame 1)"},
      {"33 presses before one frame", step + times(33, "p 6 cross_red.png back\n") + "f 1\n", 1, 33, 1 + 33,
       "more than 32 touches and presses"},
      {"1,025 moves before one frame", step + "t b 5 4\n" + times(1024, "t d 1 0\n") + "f 1\n", 1, 1025,
       1 + 1025, "more than 1024 inputs before one frame"},
      {"two taps every frame", drumming, 600, 2400, 0, "faster than a player's fingers"},
      {"17 bridge replies before one frame", step + times(17, "r {}\n") + "f 1\n", 1, 17, 1 + 17,
       "more bridge replies"},
      {"background and back every frame", switching, 100, 200, 0, "background or out of focus"},
      {"a tap every frame for ten minutes", fast, 36000, 72000, 0, ""},
      {"32 taps and 1,000 moves before one frame",
       step + times(32, "t b 5 4\n") + times(990, "t d 1 0\n") + "f 1\n", 1, 1022, 0, ""},
  };
  for (const Case& c : cases) {
    Recording out;
    std::string error;
    const bool ok = host::parseRecording(fileWith(c.body, c.frames, c.inputs), out, error);
    // An empty reason marks a file that must be read, so the checks for a refusal are skipped.
    if (*c.reason == '\0') {
      EXPECT_TRUE(ok) << c.what << ": " << error;
      continue;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // The rows refused for their rate over time carry a line of 0 as well, so for them only the
    // reason is checked and not the place.
    if (c.line) {
      // Position 0 means that the message has to start with the line number, not merely contain
      // it.
      EXPECT_EQ(error.find("line " + std::to_string(play + c.line) + ": "), 0u) << c.what << ": " << error;
    }
  }
}

// ---- Pictures' sizes without SDL ------------------------------------------------------------------

TEST(MeasuringGraphics, ReadsPngAndJpegSizesFromTheirHeaders) {
  TempFolder folder("kobi-measure");
  std::string png = "\x89PNG\r\n\x1a\n";
  // The length is passed because the bytes include zeros, at which a string built from the bare
  // literal would end. The same holds for the other pieces built this way.
  png += std::string("\0\0\0\x0dIHDR", 8);
  png += std::string("\0\0\x01\x2c\0\0\0\x60", 8);  // 300 x 96
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the loader opens it.
  std::ofstream(folder.path() + "/a.png", std::ios::binary) << png;
  // SOI, an APP0 segment of 16 bytes, then a baseline frame of 640 x 480.
  std::string jpg = std::string("\xff\xd8\xff\xe0\x00\x10", 6) + std::string(14, 'j');
  // A JPEG frame header gives the height before the width: 0x01e0 is 480 and 0x0280 is 640. The
  // segment before it states a length of 16 that includes its own two length bytes, hence the 14
  // bytes of filler.
  jpg += std::string("\xff\xc0\x00\x11\x08\x01\xe0\x02\x80", 9);
  std::ofstream(folder.path() + "/b.jpg", std::ios::binary) << jpg;
  std::ofstream(folder.path() + "/c.png", std::ios::binary) << "not a picture";

  host::MeasuringGraphics g(folder.path());
  engine::Ptr<engine::Texture> a = g.loadTexture("a.png"), b = g.loadTexture("b.jpg");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width(), 300);
  EXPECT_EQ(a->height(), 96);
  EXPECT_EQ(b->width(), 640);
  EXPECT_EQ(b->height(), 480);
  // A file that is no picture and a file that does not exist both give a null texture, which the
  // caller has to check for.
  EXPECT_FALSE(g.loadTexture("c.png"));
  EXPECT_FALSE(g.loadTexture("missing.png"));
}

// ---- A run played in-process, replayed as the server does ------------------------------------------

TEST(ReplayLibrary, ARunPlayedInProcessReplaysToItsHashesTwiceInOneProcess) {
  TempFolder folder("kobi-replay-lib");
  std::string file;
  {
    // The game is declared last in this block and so is destroyed first, while the platform,
    // graphics and audio it was given still exist. Its closing is what writes the run, so the file
    // can be read only after the block.
    QuietPlatform platform;
    host::MeasuringGraphics graphics(KOBI_TEST_RESOURCES);
    engine::RecordingAudio audio;
    host::Options o;
    o.headless = true;
    o.settings = folder.path() + "/settings.txt";
    o.start = "GameScene";
    o.seed = 21;
    host::GameHost game(o, platform);
    ASSERT_TRUE(game.launch(graphics, audio, &audio, engine::Size(1024, 768)));
    host::Session& s = game.session();
    for (int i = 0; i < 72; ++i) s.frame();
    s.touches.began({991.5f, 735.5f});  // closes the shop
    s.touches.ended({991.5f, 735.5f});
    s.touches.began({900, 200});
    for (int i = 0; i < 600; ++i) {
      // A move every 20th frame gives 30 moves in 600 frames, with x from 600 to 880 and y from
      // 100 to 580.
      if (i % 20 == 0) s.touches.moved({600.0f + float(i % 300), 100.0f + float(i % 500)});
      s.frame();
    }
    s.touches.ended({900, 200});
    ASSERT_TRUE(game.recorder().recording());
  }  // the run is written as the game closes
  // The runs folder is the settings path with ".runs" added. One run was played, so the loop
  // leaves its path in the variable.
  for (const auto& e : std::filesystem::directory_iterator(folder.path() + "/settings.txt.runs"))
    file = e.path().string();
  ASSERT_FALSE(file.empty());
  std::stringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();

  Recording run;
  std::string error;
  ASSERT_TRUE(host::parseRecording(bytes.str(), run, error)) << error;
  EXPECT_EQ(run.version, host::gameVersion());
  // The 72 frames before the shop is closed and the 600 after it.
  EXPECT_EQ(run.steps.size(), 672u);
  const host::ReplayOutcome first = host::replay(run, {KOBI_TEST_RESOURCES});
  // The second replay follows in the same process, so state that the first one left behind would
  // show as a difference in the outcomes compared below.
  const host::ReplayOutcome second = host::replay(run, {KOBI_TEST_RESOURCES});
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.matchesRecording, std::optional<bool>(true));
  EXPECT_EQ(host::outcomeJson(second), host::outcomeJson(first));
  EXPECT_EQ(first.hashes.size(), 11u);
  EXPECT_GT(first.distance, 0);

  // A replay past its processor-time budget stops there.
  host::ReplayOptions tight{KOBI_TEST_RESOURCES};
  // A billionth of a second is less than even a short part of the replay takes, so the budget is
  // spent well before the run's 672 frames.
  tight.cpuSeconds = 1e-9;
  const host::ReplayOutcome stopped = host::replay(run, tight);
  EXPECT_FALSE(stopped.ok);
  EXPECT_TRUE(stopped.overBudget);
  EXPECT_NE(stopped.error.find("s of processor time"), std::string::npos) << stopped.error;
  EXPECT_LT(stopped.frames, run.steps.size());

  // Only the version is changed in a run that has just replayed correctly, so the refusal can come
  // from nothing else.
  run.version = "0.0.1+000000000000";
  const host::ReplayOutcome old = host::replay(run, {KOBI_TEST_RESOURCES});
  EXPECT_FALSE(old.ok);
  EXPECT_NE(old.error.find("recorded by game version 0.0.1+000000000000"), std::string::npos) << old.error;
  // Position 1 is just after the opening brace: the outcome begins with the failure and its error.
  EXPECT_EQ(host::outcomeJson(old).find("\"ok\":false,\"error\":"), 1u);
}

TEST(ReplayLibrary, TheRecorderStopsRecordingARunPastWhatHandsMake) {
  TempFolder folder("kobi-replay-limits");
  QuietPlatform platform;
  host::MeasuringGraphics graphics(KOBI_TEST_RESOURCES);
  engine::RecordingAudio audio;
  host::Options o;
  o.headless = true;
  o.settings = folder.path() + "/settings.txt";
  o.start = "GameScene";
  o.seed = 21;
  // Declared after the platform, graphics and audio so that it is destroyed before them.
  host::GameHost game(o, platform);
  ASSERT_TRUE(game.launch(graphics, audio, &audio, engine::Size(1024, 768)));
  host::Session& s = game.session();
  for (int i = 0; i < 72; ++i) s.frame();
  // Each round sends a press and a release, twice as many inputs as the limit, and recording goes
  // on: only the presses count as contacts.
  for (int i = 0; i < host::InputLimits::kContactsPerFrame; ++i) {
    s.touches.began({600, 300});
    s.touches.ended({600, 300});
  }
  EXPECT_TRUE(game.recorder().recording());  // as many as fingers make
  // The limit is for one frame, so playing a frame starts the count afresh, and the next loop
  // alone has to cross it.
  s.frame();
  // The loop includes the limit itself and so makes one contact too many. Each contact has its own
  // pointer number, as none is released before the next.
  for (int i = 0; i <= host::InputLimits::kContactsPerFrame; ++i) s.touches.began({600, 300}, i);
  EXPECT_FALSE(game.recorder().recording());  // one more before a frame: no longer recorded
}

}  // namespace
