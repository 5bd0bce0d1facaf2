// Automation commands, one handler each and all of them in one table: stepping the frame clock,
// touches, keys and the pad, and views of the screen, the node tree, the settings, the bridge and
// the audio calls.
#include "automation.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace host {

namespace {

using engine::Director;

// Serialises `j` without releasing it, so the caller still owns its reference. json_dumps returns
// a malloc'ed string, or null when `j` is null or cannot be written; the fixed text then stands
// in, so a driver still gets valid JSON. Compact output with newlines in strings escaped keeps an
// answer on one line.
std::string dump(json_t* j) {
  char* text = json_dumps(j, JSON_COMPACT | JSON_ENSURE_ASCII);
  std::string out = text ? text : "{\"ok\":false,\"error\":\"answer cannot be written\"}";
  std::free(text);
  return out;
}

// Returns a new reference the caller must release. json_pack gives null when `message` is not
// valid UTF-8, and dump() turns that null into its fixed error text.
json_t* failure(const std::string& message) {
  return json_pack("{s:b,s:s}", "ok", 0, "error", message.c_str());
}

// Takes integers and reals alike. False for a missing field, a string or null, and then `out`
// keeps the caller's value.
bool number(json_t* cmd, const char* key, double& out) {
  json_t* v = json_object_get(cmd, key);
  if (!json_is_number(v)) return false;
  out = json_number_value(v);
  return std::isfinite(out);
}

/// The string field `key` of the command, "" when it is missing or not a string.
std::string stringField(json_t* cmd, const char* key) {
  const char* v = json_string_value(json_object_get(cmd, key));
  return v ? v : "";
}

// With no screen the list is empty rather than null, so "timers" can be set in the answer either
// way. The caller owns the new array.
json_t* timersOf(engine::Layer* screen) {
  json_t* list = json_array();
  if (!screen) return list;
  for (const engine::TimerInfo& t : screen->scheduledTimers())
    json_array_append_new(list,
                          json_pack("{s:s,s:f}", "name", t.name.c_str(), "interval", double(t.interval)));
  return list;
}

// A JSON value from one bridge message text (kept as text when it does not parse).
json_t* messageValue(const std::string& text) {
  // With flags 0 jansson accepts only an object or array at the top level, so {"a":1} comes back
  // as an object while a bare 5 is kept as the text "5".
  json_error_t err;
  json_t* j = json_loadb(text.data(), text.size(), 0, &err);
  return j ? j : json_stringn(text.data(), text.size());
}

/// What a command's handler works with: the session, the command, the answer so far
/// ({"ok":true}, which it adds its fields to) and whether the run should end.
struct Call {
  Session& s;
  // Both JSON pointers are borrowed: handle() releases them once the handler has returned, so a
  // handler must not decref them or keep anything that points into them.
  json_t* cmd;
  json_t* answer;
  bool& quit;
};

/// A handler does its command and answers "", or answers why it cannot (then the error is the whole answer).
using Handler = std::string (*)(Call&);

// ---- The frame clock, touches, keys and the pad ------------------------------------------------

std::string step(Call& c) {
  double seconds = 0;
  // The message spells the limit out by hand, so it has to follow any change of kMaxStep.
  if (!number(c.cmd, "seconds", seconds) || seconds < 0 || seconds > Automation::kMaxStep)
    return "step needs \"seconds\": a number from 0 to 3600";
  // Rounds to the nearest whole frame, so a quotient that lands at 29.9999 still runs 30 frames;
  // less than half a frame runs none.
  const long long frames = std::llround(seconds / Session::kFrame);
  for (long long i = 0; i < frames; ++i) c.s.frame();
  // The _new setters take over the reference they are given, even when they fail, so values passed
  // this way need no decref. The time is read after the frames have run.
  json_object_set_new(c.answer, "time", json_real(c.s.time()));
  return "";
}

/// The place and the finger (0 unless told, so two fingers can be driven at once) of a touch or
/// tap named `name`.
std::string finger(Call& c, const std::string& name, engine::Vec2& at, int& id) {
  double x = 0, y = 0;
  if (!number(c.cmd, "x", x) || !number(c.cmd, "y", y)) return name + " needs numbers \"x\" and \"y\"";
  double finger = 0;
  // Tests for presence first: a missing "id" leaves 0, while one that is there must pass, so null,
  // "1" and 1.5 are refused and 1000 is still accepted.
  if (json_object_get(c.cmd, "id") &&
      (!number(c.cmd, "id", finger) || finger != std::floor(finger) || finger < 0 || finger > 1000))
    return name + " needs \"id\" (when given) to be a whole number from 0 to 1000";
  at = engine::Vec2{float(x), float(y)};
  id = int(finger);
  return "";
}

// Delivers one phase per command. A drag is a began, some moved and an ended under the same "id",
// with step commands between them when frames should run in the meantime.
std::string touch(Call& c) {
  engine::Vec2 at;
  int id = 0;
  const std::string problem = finger(c, "touch", at, id);
  if (!problem.empty()) return problem;
  c.s.input.pointerUsed();
  const std::string phase = stringField(c.cmd, "phase");
  if (phase == "began")
    c.s.touches.began(at, id);
  else if (phase == "moved")
    c.s.touches.moved(at, id);
  else if (phase == "ended")
    c.s.touches.ended(at, id);
  else
    return "touch needs \"phase\": began, moved or ended";
  return "";
}

// Both phases are delivered at one point with no frame between them. A press that must last for
// some frames needs touch and step instead.
std::string tap(Call& c) {
  engine::Vec2 at;
  int id = 0;
  const std::string problem = finger(c, "tap", at, id);
  if (!problem.empty()) return problem;
  c.s.input.pointerUsed();
  c.s.touches.began(at, id);
  c.s.touches.ended(at, id);
  return "";
}

// Only a press can report something in "did"; for "up" it is always empty.
std::string key(Call& c) {
  const char* name = json_string_value(json_object_get(c.cmd, "name"));
  const std::string phase = stringField(c.cmd, "phase");
  if (!name || (phase != "down" && phase != "up"))
    return "key needs \"name\" (such as Escape, Space, Return, R) and \"phase\": down or up";
  const Key k = keyNamed(name);
  std::string did;
  if (phase == "down")
    did = c.s.input.keyDown(k);
  else
    c.s.input.keyUp(k);
  json_object_set_new(c.answer, "did", json_string(did.c_str()));
  return "";
}

std::string text(Call& c) {
  const char* typed = json_string_value(json_object_get(c.cmd, "text"));
  if (!typed) return "text needs \"text\": the UTF-8 typed";
  json_object_set_new(c.answer, "typed", json_boolean(c.s.input.text(typed)));
  // "ok" only says that the command was well formed; what the input made of the text is in
  // "typed".
  return "";
}

// Text pasted as the browser's paste event hands it over (a desktop's Ctrl+V reads the clipboard).
std::string paste(Call& c) {
  const char* pasted = json_string_value(json_object_get(c.cmd, "text"));
  if (!pasted) return "paste needs \"text\": the UTF-8 pasted";
  json_object_set_new(c.answer, "pasted", json_boolean(c.s.services.pasteText(pasted)));
  return "";
}

// One command does one thing, looked for in the order event, button, axis:
// {"event":"added","button":"a"} only adds the pad. Any other "event" text is passed over in
// favour of a button or axis.
std::string pad(Call& c) {
  Input& in = c.s.input;
  const std::string event = stringField(c.cmd, "event");
  const char* button = json_string_value(json_object_get(c.cmd, "button"));
  const char* axis = json_string_value(json_object_get(c.cmd, "axis"));
  std::string did;
  if (event == "added") {
    in.padAdded();
  } else if (event == "removed") {
    in.padRemoved();
  } else if (button) {
    const std::string phase = stringField(c.cmd, "phase");
    const PadButton b = padButtonNamed(button);
    if (b == PadButton::Unknown || (phase != "down" && phase != "up"))
      return "pad \"button\" needs a, b, x, y, start, back, dpup, dpdown, dpleft or dpright "
             "and \"phase\": down or up";
    did = in.padButton(b, phase == "down");
  } else if (axis) {
    double value = 0;
    const PadAxis a = padAxisNamed(axis);
    if (a == PadAxis::Unknown || !number(c.cmd, "value", value) || value < -1 || value > 1)
      return "pad \"axis\" needs leftx, lefty or righttrigger and a \"value\" from -1 to 1";
    in.padAxis(a, float(value));
  } else {
    return "pad needs \"event\" (added or removed), \"button\" or \"axis\"";
  }
  // Reached after every accepted kind of command, so the answer shows the input state once the
  // change is applied. "did" stays empty unless a button was given.
  json_object_set_new(c.answer, "did", json_string(did.c_str()));
  json_object_set_new(c.answer, "shown", json_boolean(in.padShown()));
  json_object_set_new(c.answer, "aiming", json_boolean(in.aiming()));
  json_object_set_new(c.answer, "cross", json_pack("[f,f]", double(in.cross().x), double(in.cross().y)));
  json_object_set_new(c.answer, "firing", json_boolean(in.firing()));
  json_object_set_new(c.answer, "focus", json_string(Input::nameOf(in.focused()).c_str()));
  return "";
}

// ---- Views of the game -------------------------------------------------------------------------

std::string screen(Call& c) {
  Director* d = Director::get();
  engine::Layer* shown = d->getRunningScreen();
  // Between screens, or before the first, there may be no running screen; the name is then "".
  json_object_set_new(c.answer, "screen", json_string(shown ? shown->screenName().c_str() : ""));
  json_object_set_new(c.answer, "transitioning", json_boolean(d->isTransitioning()));
  return "";
}

std::string nodes(Call& c) {
  Director* d = Director::get();
  json_object_set_new(c.answer, "nodes", describeNodes(d->getRunningScene()));
  json_object_set_new(c.answer, "overlay", describeNodes(d->getOverlay(), &c.s.services));
  return "";
}

std::string state(Call& c) {
  engine::Layer* shown = Director::get()->getRunningScreen();
  // The cast gives null both for no screen and for one that is not a Screen; the answer then holds
  // just the timers.
  if (auto* game = dynamic_cast<Screen*>(shown)) {
    json_t* fields = screenState(*game);
    // update_missing takes its own references to the values it copies, which is why `fields` still
    // has to be released.
    json_object_update_missing(c.answer, fields);  // the screen's fields never replace "ok"
    json_decref(fields);
  }
  // Set after the merge, so this list replaces any "timers" field the screen itself supplied.
  json_object_set_new(c.answer, "timers", timersOf(shown));
  return "";
}

// Keys are passed with their length rather than as C strings. One that is not valid UTF-8 is
// refused by jansson and so missing from the answer.
std::string settings(Call& c) {
  json_t* all = json_object();
  for (const auto& kv : c.s.settings.all())
    json_object_setn_new(all, kv.first.data(), kv.first.size(), json_integer(kv.second));
  json_object_set_new(c.answer, "settings", all);
  return "";
}

std::string set(Call& c) {
  // The range is checked on the 64-bit value before it is narrowed: 2147483648 is refused instead
  // of wrapping to a negative number. A real such as 1.0 is refused too, as it is not a JSON
  // integer.
  const char* key = json_string_value(json_object_get(c.cmd, "key"));
  json_t* value = json_object_get(c.cmd, "value");
  if (!key || !key[0] || !json_is_integer(value) ||
      json_integer_value(value) < std::numeric_limits<int>::min() ||
      json_integer_value(value) > std::numeric_limits<int>::max())
    return "set needs a non-empty \"key\" and a 32-bit integer \"value\"";
  // Asked first because setInt() only returns false; this call gives the reason for the answer.
  // The general text covers a refusal by setInt() alone.
  const std::string refused = c.s.settings.refusal(key);
  if (!refused.empty() || !c.s.settings.setInt(key, int(json_integer_value(value))))
    return "set refused: " + (refused.empty() ? std::string("the settings store refused the key") : refused);
  c.s.settings.flush();  // what a tool set is on disk when it is answered
  return "";
}

std::string bridge(Call& c) {
  json_t* sent = json_array();
  // Messages that parse are nested as JSON, so the driver need not unescape and parse them a
  // second time.
  for (const std::string& m : c.s.bridge.takeSent()) json_array_append_new(sent, messageValue(m));
  json_t* opened = json_array();
  for (const std::string& u : c.s.services.takeOpened())
    json_array_append_new(opened, json_string(u.c_str()));
  json_object_set_new(c.answer, "sent", sent);
  json_object_set_new(c.answer, "opened", opened);
  // json_string returns null for bytes that are not valid UTF-8, and the field is then left out of
  // the answer.
  json_object_set_new(c.answer, "clipboard", json_string(c.s.services.clipboard().c_str()));
  json_object_set_new(c.answer, "notice", json_string(c.s.services.notice().c_str()));
  return "";
}

// A string is posted byte for byte, so a driver can send broken text such as "{"; any other value
// is serialised first. "ok" does not tell whether the bridge accepted the reply.
std::string reply(Call& c) {
  json_t* message = json_object_get(c.cmd, "message");
  if (!message) return "reply needs \"message\"";
  // Whatever arrives goes to the bridge as text; the bridge drops what is not a valid reply.
  if (json_is_string(message)) {
    c.s.bridge.postReply(std::string(json_string_value(message), json_string_length(message)));
  } else {
    // ENCODE_ANY is needed for a bare number, true or null: without it json_dumps returns null for
    // them and an empty reply would be posted.
    char* dumped = json_dumps(message, JSON_COMPACT | JSON_ENCODE_ANY);
    c.s.bridge.postReply(dumped ? dumped : "");
    std::free(dumped);
  }
  return "";
}

std::string audio(Call& c) {
  json_t* calls = json_array();
  // A session without a recording answers an empty list, not an error.
  if (c.s.recording) {
    for (const engine::AudioCall& a : c.s.recording->takeCalls())
      json_array_append_new(calls, json_pack("{s:s,s:s,s:b,s:f}", "op", a.op.c_str(), "file", a.file.c_str(),
                                             "loop", a.loop, "volume", double(a.volume)));
  }
  json_object_set_new(c.answer, "calls", calls);
  return "";
}

std::string screenshot(Call& c) {
  const char* path = json_string_value(json_object_get(c.cmd, "path"));
  if (!path || !path[0]) return "screenshot needs a \"path\"";
  // The path is echoed only once the save has reported success, so a driver can open the file on
  // an "ok" answer.
  if (!Director::get()->saveScreenshot(path)) return std::string("cannot write a screenshot to ") + path;
  json_object_set_new(c.answer, "path", json_string(path));
  return "";
}

// ---- The window and the run's end --------------------------------------------------------------

std::string background(Call& c) {
  c.s.background();
  return "";
}

std::string foreground(Call& c) {
  c.s.foreground();
  return "";
}

std::string blur(Call& c) {  // the window lost the focus
  c.s.lostFocus();
  return "";
}

std::string quit(Call& c) {
  // Only raises the flag. The answer is still built and returned, so the caller can send it before
  // it ends the run.
  c.quit = true;
  return "";
}

std::string watch(Call& c) {  // the viewer of a recorded run, while it shows
  const Viewer* v = c.s.services.viewer();
  json_object_set_new(c.answer, "watching", json_boolean(v != nullptr));
  // Without a viewer "watching" is the only field added, so a driver must check it before reading
  // the others.
  if (!v) return "";
  json_object_set_new(c.answer, "paused", json_boolean(v->paused()));
  json_object_set_new(c.answer, "speed", json_integer(v->speed()));
  json_object_set_new(c.answer, "frame", json_integer(json_int_t(v->frameAt())));
  json_object_set_new(c.answer, "frames", json_integer(json_int_t(v->frames())));
  json_object_set_new(c.answer, "distance", json_integer(v->distance()));
  json_object_set_new(c.answer, "over", json_boolean(v->over()));
  json_object_set_new(c.answer, "error", json_string(v->error().c_str()));
  return "";
}

/// Every command the automation takes, by the name in its "cmd" field.
struct Command {
  const char* name;
  Handler handler;
};
// A new command needs a handler with the Handler signature and a row here. Names must be unique,
// as the first match wins.
constexpr Command kCommands[] = {
    {"step", step},
    {"touch", touch},
    {"tap", tap},
    {"key", key},
    {"text", text},
    {"paste", paste},
    {"pad", pad},
    {"screen", screen},
    {"nodes", nodes},
    {"state", state},
    {"settings", settings},
    {"set", set},
    {"bridge", bridge},
    {"reply", reply},
    {"audio", audio},
    {"background", background},
    {"foreground", foreground},
    {"blur", blur},
    {"screenshot", screenshot},
    {"watch", watch},
    {"quit", quit},
};

// The match is exact and case-sensitive; null means there is no such command.
Handler handlerOf(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) return c.handler;
  return nullptr;
}

}  // namespace

// Turns one line into one answer, errors included. `quit` is written only by the quit command and
// otherwise left as the caller had it.
std::string Automation::handle(const std::string& line, bool& quit) {
  json_error_t err;
  // A repeated key makes the whole line invalid, rather than one value silently winning. A bare
  // scalar such as 5 also fails here, whereas [1] parses and is turned down below as not an
  // object.
  json_t* cmd = json_loadb(line.data(), line.size(), JSON_REJECT_DUPLICATES, &err);
  json_t* answer = nullptr;
  std::string problem;
  // `name` points into `cmd`, so it is valid only until the decref below. It is null when parsing
  // failed, since json_is_object is false for null.
  const char* name = json_is_object(cmd) ? json_string_value(json_object_get(cmd, "cmd")) : nullptr;
  const Handler handler = name ? handlerOf(name) : nullptr;
  // Tested first because a blank line also fails to parse and would otherwise get the parser's
  // message.
  if (line.find_first_not_of(" \t") == std::string::npos) {
    problem = "an empty line is not a command";  // answered too: a driver waits for one answer a line
  } else if (!cmd) {
    problem = std::string("not valid JSON: ") + err.text;
  } else if (!json_is_object(cmd)) {
    problem = "a command must be a JSON object";
  } else if (!name) {
    problem = "missing \"cmd\"";
  } else if (!handler) {
    problem = "unknown command \"" + std::string(name) + "\"";
  } else {
    answer = json_pack("{s:b}", "ok", 1);
    Call call{s_, cmd, answer, quit};
    problem = handler(call);
    // Fields a handler added before it failed are dropped with the answer, but what it already did
    // to the session stays done.
    if (!problem.empty()) {
      json_decref(answer);
      answer = nullptr;
    }
  }
  // Must come after the handler and the messages, which read strings owned by `cmd`. A null from a
  // failed parse is fine for json_decref.
  json_decref(cmd);
  if (!answer) answer = failure(problem);
  std::string out = dump(answer);
  json_decref(answer);
  return out;
}

}  // namespace host
