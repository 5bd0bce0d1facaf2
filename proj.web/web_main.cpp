// The browser host: the page (page/kobi-page.js) calls these functions to start the game, step
// its frames on the animation frame, pass touches and the tab's visibility, and run automation
// commands on the frame clock. Everything else a host does lives in host/, shared with the desktop.
#include <emscripten/emscripten.h>
#include <jansson.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "automation.h"
#include "felt_audio.h"
#include "game_host.h"
#include "letterbox.h"
#include "options.h"
#include "replay.h"
#include "web_audio.h"
#include "web_platform.h"
#include "webgl_graphics.h"

namespace {

constexpr const char* kResources = "/Resources";         // the preloaded package
constexpr const char* kSettings = "/kobi/settings.txt";  // in the page's persistent storage

// One running game; torn down host first, so the scene lets go of its textures and sounds
// while the renderer and the player still exist.
struct WebGame {
  std::unique_ptr<web::WebGlGraphics> graphics;
  std::unique_ptr<engine::Audio> audio;
  engine::RecordingAudio* recording = nullptr;
  web::FeltAudio* felt = nullptr;  // in front of the audio: what the phone may vibrate for
  std::unique_ptr<web::WebPlatform> platform;
  std::unique_ptr<host::GameHost> host;
  std::unique_ptr<host::Automation> automation;
  bool hidden = false;
  bool storageNoticeShown = false;
  host::Letterbox box;          // where the picture stands in the page's free area (CSS pixels)
  std::set<int> pointers;       // the page's pointers that went down on the picture

  ~WebGame() {
    automation.reset();
    host.reset();
    platform.reset();
    audio.reset();
    graphics.reset();
  }
};

extern "C" void kobi_feel(const char* what);  // page/platform.js

std::unique_ptr<WebGame> game;
int exitCode = -1;   // set when an automated game has quit
std::string answer;  // handed back to the page; valid until the next call

const char* reply(json_t* j) {
  char* text = json_dumps(j, JSON_COMPACT | JSON_ENSURE_ASCII);
  answer = text ? text : "{\"ok\":false,\"error\":\"answer cannot be written\"}";
  std::free(text);
  json_decref(j);
  return answer.c_str();
}

// After frames were played: a paid continue shows in the stored price of the next one.
void feelAfterFrames() {
  if (game && game->felt && game->host) game->felt->afterFrames(game->host->settings().getInt("save_coins"));  // the player's own
}

const char* failure(const std::string& error, int code) {
  return reply(json_pack("{s:b,s:s,s:i}", "ok", 0, "error", error.c_str(), "exitCode", code));
}

std::vector<std::string> argumentsOf(const char* argsJson) {
  std::vector<std::string> args;
  json_error_t err;
  json_t* list = json_loads(argsJson ? argsJson : "[]", 0, &err);
  size_t i;
  json_t* v;
  json_array_foreach(list, i, v) {
    if (json_is_string(v)) args.emplace_back(json_string_value(v), json_string_length(v));
  }
  json_decref(list);
  return args;
}

}  // namespace

extern "C" {

/// Starts the game. `argsJson` is a JSON array of the desktop's options; `automated` runs it on
/// the frame clock for automation commands (as --headless does), else it is played. A played
/// game draws at `width` x `height` pixels; an automated one at --size. Answers JSON:
/// {"ok":true} or {"ok":false,"error":...,"exitCode":N}.
EMSCRIPTEN_KEEPALIVE const char* kobi_start(const char* argsJson, int automated, int width, int height) {
  if (game) return failure("the game is already running", 1);
  host::ParseResult parsed = host::parseOptions(argumentsOf(argsJson), AppDelegate::screen_names());
  if (!parsed.ok()) return failure(parsed.error, 2);  // the page's caller tells it, as the desktop does
  host::Options o = parsed.options;
  if (o.help) {
    std::fputs(host::usage().c_str(), stdout);
    return failure("help asked for", 0);
  }
  o.headless = automated != 0;
  if (o.settings.empty()) o.settings = kSettings;
  if (!automated && width > 0 && height > 0) {
    o.width = width;
    o.height = height;
  }
  if (o.seed) engine::setFixedSeed(*o.seed);
  // The canvas holds the picture at the size the game lays out for; the page letterboxes it.
  const engine::Size laid = host::Letterbox::layoutSize(engine::Size(float(o.width), float(o.height)));
  o.width = int(laid.width);
  o.height = int(laid.height);

  auto g = std::make_unique<WebGame>();
  g->graphics = web::WebGlGraphics::create("#canvas", o.width, o.height, kResources);
  if (!g->graphics) return failure("this browser cannot draw the game (no WebGL)", 1);
  if (automated) {
    g->graphics->setDrawingEnabled(false);  // drawn only for screenshots
    g->graphics->setShowsFrames(false);
    auto rec = std::make_unique<engine::RecordingAudio>();
    g->recording = rec.get();
    g->audio = std::move(rec);
  } else {
    g->audio = std::make_unique<web::WebAudio>(kResources);
  }
  auto felt = std::make_unique<web::FeltAudio>(std::move(g->audio), [](const char* what) { kobi_feel(what); });
  g->felt = felt.get();
  g->audio = std::move(felt);
  g->platform = std::make_unique<web::WebPlatform>();
  g->platform->onPaste([](const std::string& text) {
    if (game) game->host->services().pasteText(text);
  });
  g->host = std::make_unique<host::GameHost>(o, *g->platform);
  if (!g->host->launch(*g->graphics, *g->audio, g->recording, engine::Size(float(o.width), float(o.height))))
    return failure("the game could not start", 1);
  if (automated) g->automation = std::make_unique<host::Automation>(g->host->session());
  game = std::move(g);
  exitCode = -1;
  return reply(json_pack("{s:b,s:i,s:i}", "ok", 1, "width", o.width, "height", o.height));
}

/// Plays `count` frames of 1/60 s, drawing only the last. Returns 1 while a run is being played
/// (the page keeps the screen awake then), else 0.
EMSCRIPTEN_KEEPALIVE int kobi_frames(int count) {
  if (!game || game->automation || game->hidden) return 0;
  web::WebGlGraphics& g = *game->graphics;
  for (int i = 0; i < count; ++i) {
    g.setDrawingEnabled(i == count - 1);
    game->host->session().frame();
  }
  g.setDrawingEnabled(true);
  feelAfterFrames();
  return host::runPlaying() ? 1 : 0;
}

/// A touch in screen pixels with the origin at the bottom left, as finger 0; phase 0 began, 1
/// moved, 2 ended (tools that drive the game by its own points, such as the benchmark page).
EMSCRIPTEN_KEEPALIVE void kobi_touch(int phase, float x, float y) {
  if (!game) return;  // automated too: the page's own touches are handled at the next step
  host::Session& session = game->host->session();
  session.input.pointerUsed();  // the pad's marks hide while a finger or the mouse plays
  host::TouchRouter& t = session.touches;
  const engine::Vec2 p{x, y};
  if (phase == 0)
    t.began(p);
  else if (phase == 1)
    t.moved(p);
  else
    t.ended(p);
}

/// Fits the picture into the page's free area of `width` x `height` CSS pixels (the window
/// inside the safe area) with the letterbox every host shares. On a touch screen (`touch` 1) a
/// button takes touches over at least 48 CSS pixels each way (about 9 mm). Answers JSON
/// {"x","y","width","height"}: the picture's box in CSS pixels from the area's top left.
EMSCRIPTEN_KEEPALIVE const char* kobi_fit(int width, int height, int touch) {
  if (!game) return reply(json_object());
  // While a recorded run is watched the page still shows the player's game's screen.
  host::Viewer* viewer = game->host->services().viewer();
  engine::Director* d = viewer ? viewer->player() : engine::Director::get();
  const engine::Size picture = d->getWinSize();
  game->box = host::Letterbox::fit(picture, engine::Size(float(width), float(height)));
  constexpr float kTouchCssPixels = 48;
  const float finger = touch && game->box.width > 0 ? kTouchCssPixels * picture.width / float(game->box.width) : 0;
  if (viewer)
    viewer->setMinimumTouchSize(finger);
  else
    d->setMinimumTouchSize(finger);
  const host::Letterbox& b = game->box;
  return reply(json_pack("{s:i,s:i,s:i,s:i}", "x", b.x, "y", b.y, "width", b.width, "height", b.height));
}

/// A pointer of the page, in CSS pixels from the free area's top left: phase 0 down, 1 move, 2 up
/// or cancelled; `id` the browser's pointer id, so every finger is its own touch. A down on a
/// letterbox bar is refused (answers 0) and that pointer is ignored until it is lifted; a drag
/// that strays onto a bar stays at the picture's edge.
EMSCRIPTEN_KEEPALIVE int kobi_pointer(int phase, int id, float x, float y) {
  if (!game || game->hidden) return 0;
  host::Session& session = game->host->session();
  const engine::Vec2 out{x, y};
  const bool known = game->pointers.count(id) != 0;
  if (phase == 0) {
    engine::Vec2 p;
    if (!game->box.toGame(out, p)) return 0;
    session.input.pointerUsed();  // the pad's marks hide while a finger or the mouse plays
    game->pointers.insert(id);
    session.touches.began(p, id);
    return 1;
  }
  if (!known) return 0;
  if (phase == 1) {
    session.touches.moved(game->box.toGameClamped(out), id);
  } else {
    game->pointers.erase(id);
    session.touches.ended(game->box.toGameClamped(out), id);
  }
  return 1;
}

/// A key went down (1) or up (0), by its desktop name ("Escape", "Space", "Return", "R", "P", "M",
/// "F11", "Left Alt"; the page turns DOM key names into these). Auto-repeats are dropped by the page.
EMSCRIPTEN_KEEPALIVE void kobi_key(const char* name, int down) {
  if (!game || game->hidden) return;
  host::Input& input = game->host->session().input;
  const host::Key key = host::keyNamed(name ? name : "");
  if (down)
    input.keyDown(key);
  else
    input.keyUp(key);
}

/// Text typed on the keyboard (a DOM key event's `key` of one character): 1 when the name box
/// took it, so that the page does not also send it as a key.
EMSCRIPTEN_KEEPALIVE int kobi_text(const char* utf8) {
  if (!game || game->hidden || !utf8) return 0;
  return game->host->session().input.text(utf8) ? 1 : 0;
}

/// A gamepad event: 0 a pad came, 1 a pad went, 2 button `name` pressed (value 1) or released (0),
/// 3 axis `name` moved to `value` (sticks -1..1 with y down, the trigger 0..1). Names as the
/// desktop's ("a", "start", "dpup", "leftx", "righttrigger").
EMSCRIPTEN_KEEPALIVE void kobi_pad(int event, const char* name, float value) {
  if (!game || game->hidden) return;
  host::Input& input = game->host->session().input;
  const std::string n = name ? name : "";
  if (event == 0)
    input.padAdded();
  else if (event == 1)
    input.padRemoved();
  else if (event == 2)
    input.padButton(host::padButtonNamed(n), value > 0.5f);
  else
    input.padAxis(host::padAxisNamed(n), value);
}

/// The tab was hidden or the phone turned upright (1), or the game shown again (0): the game's
/// background and foreground hooks. As a minimised desktop window does, a run in play comes back
/// paused, so the player has the phone back in both hands before it goes on.
EMSCRIPTEN_KEEPALIVE void kobi_visibility(int hidden) {
  if (!game || game->automation || game->hidden == (hidden != 0)) return;
  game->hidden = hidden != 0;
  host::Session& session = game->host->session();
  if (game->hidden) {
    session.lostFocus();
    session.background();
  } else {
    session.foreground();
  }
}

/// Tells the player, once, that this browser keeps no progress.
EMSCRIPTEN_KEEPALIVE void kobi_storage_unavailable() {
  if (!game || game->storageNoticeShown) return;
  game->storageNoticeShown = true;
  game->host->services().showNotice("This browser will not keep your progress", 6.0);
}

/// Tells the player that the browser's storage refused a save (`why`: its error, such as a full
/// quota). The page calls it once when saving starts failing, and again if it fails after working;
/// the game plays on and the page keeps trying.
EMSCRIPTEN_KEEPALIVE void kobi_storage_failed(const char* why) {
  if (!game) return;
  const std::string reason = why && why[0] ? why : "unknown error";
  std::fprintf(stderr, "storage: cannot save the game in the browser's storage (%s)\n", reason.c_str());
  game->host->services().showNotice(
      "Cannot save your progress in this browser (" + reason.substr(0, 80) +
          "); it is kept while the game is open and saved as soon as the browser lets it",
      6.0);
}

/// Tells the player what the browser's full storage cost: `dropped` oldest run recordings removed
/// to make room, `recordings` new ones and `queued` runs for the online board that did not fit
/// (those stay in memory while the game is open). The progress itself is never what is left out.
EMSCRIPTEN_KEEPALIVE void kobi_storage_trimmed(int dropped, int recordings, int queued) {
  if (!game) return;
  std::string text = "The browser's storage is full:";
  auto runs = [](int n, const char* what) {
    return (n == 1 ? std::string("1 ") : std::to_string(n) + " ") + what + (n == 1 ? "" : "s");
  };
  if (dropped > 0) text += " the " + runs(dropped, "oldest run recording") + " removed to make room;";
  if (recordings > 0) text += " " + runs(recordings, "new run recording") + " not kept;";
  if (queued > 0) text += " " + runs(queued, "run for the online board") + " kept only while the game is open;";
  if (text.back() != ';') return;
  text.back() = '.';
  std::fprintf(stderr, "storage: %s\n", text.c_str());
  game->host->services().showNotice(text, 6.0);
}

/// One automation command line; the answer is what `kobi --headless` answers. After "quit" the
/// game is gone (its files flushed) and kobi_exit_code() gives 0.
EMSCRIPTEN_KEEPALIVE const char* kobi_command(const char* line) {
  if (!game || !game->automation) return failure("the game is not running in automation mode", 1);
  bool quit = false;
  answer = game->automation->handle(line ? line : "", quit);
  feelAfterFrames();
  if (quit) {
    const std::string kept = answer;
    game.reset();
    exitCode = 0;
    answer = kept;
  }
  return answer.c_str();
}

/// Replays the recorded run in the page's file `path` headless, as `kobi --replay` does, and
/// answers its outcome line. Not while a game runs: both would need the one director.
EMSCRIPTEN_KEEPALIVE const char* kobi_replay(const char* path) {
  if (game) return failure("a game is running; a replay needs the page to itself", 1);
  host::Recording run;
  host::ReplayOutcome out;
  // The pictures are in the page's data packages, not in the resource folder.
  host::ReplayOptions options{kResources, false, web::WebGlGraphics::packedPictureSize};
  if (host::loadRecording(path ? path : "", run, out.error)) out = host::replay(run, options);
  answer = host::outcomeJson(out);
  return answer.c_str();
}

/// The exit status of an automated game that quit; -1 while it runs or before it started.
EMSCRIPTEN_KEEPALIVE int kobi_exit_code() { return exitCode; }

/// The running screen's name ("" before the first), for the page's own timing.
EMSCRIPTEN_KEEPALIVE const char* kobi_screen() {
  engine::Layer* screen = game ? engine::Director::get()->getRunningScreen() : nullptr;
  answer = screen ? screen->screenName() : "";
  return answer.c_str();
}

/// The host's notice shown now ("" when none), for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* kobi_notice() {
  answer = game ? game->host->services().notice() : "";
  return answer.c_str();
}

/// Seconds of game time played so far (the frame clock; it stops while the tab is hidden).
EMSCRIPTEN_KEEPALIVE double kobi_time() { return game ? game->host->session().time() : 0.0; }

/// Draw calls of the last drawn frame (the benchmark page reads it).
EMSCRIPTEN_KEEPALIVE int kobi_draw_calls() { return game ? game->graphics->drawCalls() : 0; }

}  // extern "C"
