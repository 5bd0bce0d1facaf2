// Automation commands: stepping the frame clock, touches, and views of the screen, the node
// tree, the settings, the bridge and the audio calls.
#include "automation.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace host {

namespace {

using engine::Director;

std::string dump(json_t* j) {
  char* text = json_dumps(j, JSON_COMPACT | JSON_ENSURE_ASCII);
  std::string out = text ? text : "{\"ok\":false,\"error\":\"answer cannot be written\"}";
  std::free(text);
  return out;
}

json_t* error(const std::string& message) {
  return json_pack("{s:b,s:s}", "ok", 0, "error", message.c_str());
}

bool number(json_t* cmd, const char* key, double& out) {
  json_t* v = json_object_get(cmd, key);
  if (!json_is_number(v)) return false;
  out = json_number_value(v);
  return std::isfinite(out);
}

std::string textOf(engine::Node* n) {
  if (auto* l = dynamic_cast<engine::Label*>(n)) return l->getString();
  return "";
}

// Where each button takes touches now (see Director::touchAreas).
using TouchAreas = std::map<const engine::Node*, engine::Rect>;

void describe(engine::Node* n, json_t* out, const TouchAreas& areas) {
  const engine::Vec2 pos = n->getWorldPosition();
  const engine::Rect box = n->getWorldBoundingBox();
  const engine::Color3B c = n->getColor();
  json_t* o = json_object();
  json_object_set_new(o, "kind", json_string(n->kind()));
  json_object_set_new(o, "tag", json_integer(n->getTag()));
  json_object_set_new(o, "z", json_integer(n->getLocalZOrder()));
  json_object_set_new(o, "picture", json_string(pictureOf(n).c_str()));
  std::string text = textOf(n);
  json_object_set_new(o, "text", json_stringn(text.data(), text.size()));
  json_object_set_new(o, "x", json_real(pos.x));
  json_object_set_new(o, "y", json_real(pos.y));
  json_object_set_new(o, "w", json_real(box.size.width));
  json_object_set_new(o, "h", json_real(box.size.height));
  json_object_set_new(o, "scale_x", json_real(n->getScaleX()));
  json_object_set_new(o, "scale_y", json_real(n->getScaleY()));
  json_object_set_new(o, "rotation", json_real(n->getRotation()));
  json_object_set_new(o, "opacity", json_integer(n->getOpacity()));
  json_object_set_new(o, "visible", json_boolean(n->isVisibleInTree()));
  json_object_set_new(o, "color", json_pack("[i,i,i]", c.r, c.g, c.b));
  json_object_set_new(o, "actions", json_integer(n->getNumberOfRunningActions()));
  auto area = areas.find(n);
  if (area != areas.end()) {
    const engine::Rect& r = area->second;
    json_object_set_new(o, "touch", json_pack("{s:f,s:f,s:f,s:f}", "x", double(r.minX()), "y", double(r.minY()),
                                              "w", double(r.size.width), "h", double(r.size.height)));
  }
  json_array_append_new(out, o);
  for (const auto& child : n->getChildren()) describe(child.get(), out, areas);
}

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
  json_error_t err;
  json_t* j = json_loadb(text.data(), text.size(), 0, &err);
  return j ? j : json_stringn(text.data(), text.size());
}

}  // namespace

std::string pictureOf(engine::Node* n) {
  if (auto* s = dynamic_cast<engine::Sprite*>(n)) return s->getPictureName();
  if (auto* b = dynamic_cast<engine::MenuItemImage*>(n)) return b->getPictureName();
  if (auto* t = dynamic_cast<engine::MenuItemToggle*>(n)) return t->getPictureName();
  return "";
}

json_t* describeNodes(engine::Node* root, const HostServices* services) {
  json_t* list = json_array();
  TouchAreas areas;
  for (const auto& a : engine::Director::get()->touchAreas()) areas.emplace(a.item, a.area);
  if (services)  // a host panel's buttons, where they take touches
    for (const auto& [button, area] : services->panelTouchAreas()) areas.emplace(button, area);
  if (root) describe(root, list, areas);
  return list;
}

json_t* Automation::pad(json_t* cmd, json_t* ok, std::string& problem) {
  Input& in = s_.input;
  const char* event = json_string_value(json_object_get(cmd, "event"));
  const char* button = json_string_value(json_object_get(cmd, "button"));
  const char* axis = json_string_value(json_object_get(cmd, "axis"));
  std::string did;
  if (event && std::string(event) == "added") {
    in.padAdded();
  } else if (event && std::string(event) == "removed") {
    in.padRemoved();
  } else if (button) {
    const char* phase = json_string_value(json_object_get(cmd, "phase"));
    const std::string ph = phase ? phase : "";
    const PadButton b = padButtonNamed(button);
    if (b == PadButton::Unknown || (ph != "down" && ph != "up")) {
      problem =
          "pad \"button\" needs a, b, x, y, start, back, dpup, dpdown, dpleft or dpright and \"phase\": down "
          "or up";
      json_decref(ok);
      return nullptr;
    }
    did = in.padButton(b, ph == "down");
  } else if (axis) {
    double value = 0;
    const PadAxis a = padAxisNamed(axis);
    if (a == PadAxis::Unknown || !number(cmd, "value", value) || value < -1 || value > 1) {
      problem = "pad \"axis\" needs leftx, lefty or righttrigger and a \"value\" from -1 to 1";
      json_decref(ok);
      return nullptr;
    }
    in.padAxis(a, float(value));
  } else {
    problem = "pad needs \"event\" (added or removed), \"button\" or \"axis\"";
    json_decref(ok);
    return nullptr;
  }
  json_object_set_new(ok, "did", json_string(did.c_str()));
  json_object_set_new(ok, "shown", json_boolean(in.padShown()));
  json_object_set_new(ok, "aiming", json_boolean(in.aiming()));
  json_object_set_new(ok, "cross", json_pack("[f,f]", double(in.cross().x), double(in.cross().y)));
  json_object_set_new(ok, "firing", json_boolean(in.firing()));
  json_object_set_new(ok, "focus", json_string(Input::nameOf(in.focused()).c_str()));
  return ok;
}

std::string Automation::handle(const std::string& line, bool& quit) {
  json_error_t err;
  json_t* cmd = json_loadb(line.data(), line.size(), JSON_REJECT_DUPLICATES, &err);
  json_t* answer = nullptr;
  std::string problem;
  if (line.find_first_not_of(" \t") == std::string::npos) {
    problem = "an empty line is not a command";  // answered too: a driver waits for one answer a line
  } else if (!cmd) {
    problem = std::string("not valid JSON: ") + err.text;
  } else if (!json_is_object(cmd)) {
    problem = "a command must be a JSON object";
  } else {
    answer = run(cmd, quit, problem);
  }
  json_decref(cmd);
  if (!answer) answer = error(problem);
  std::string out = dump(answer);
  json_decref(answer);
  return out;
}

json_t* Automation::run(json_t* cmd, bool& quit, std::string& problem) {
  const char* name = json_string_value(json_object_get(cmd, "cmd"));
  if (!name) {
    problem = "missing \"cmd\"";
    return nullptr;
  }
  const std::string c = name;
  Director* d = Director::get();
  json_t* ok = json_pack("{s:b}", "ok", 1);

  if (c == "step") {
    double seconds = 0;
    if (!number(cmd, "seconds", seconds) || seconds < 0 || seconds > kMaxStep) {
      problem = "step needs \"seconds\": a number from 0 to 3600";
      json_decref(ok);
      return nullptr;
    }
    const long long frames = std::llround(seconds / Session::kFrame);
    for (long long i = 0; i < frames; ++i) s_.frame();
    json_object_set_new(ok, "time", json_real(s_.time()));
    return ok;
  }
  if (c == "touch" || c == "tap") {
    double x = 0, y = 0;
    if (!number(cmd, "x", x) || !number(cmd, "y", y)) {
      problem = c + " needs numbers \"x\" and \"y\"";
      json_decref(ok);
      return nullptr;
    }
    const engine::Vec2 p{float(x), float(y)};
    // Which finger: 0 unless told, so two fingers can be driven at once.
    double finger = 0;
    if (json_object_get(cmd, "id") && (!number(cmd, "id", finger) || finger != std::floor(finger) ||
                                       finger < 0 || finger > 1000)) {
      problem = c + " needs \"id\" (when given) to be a whole number from 0 to 1000";
      json_decref(ok);
      return nullptr;
    }
    const int id = int(finger);
    s_.input.pointerUsed();
    if (c == "tap") {
      s_.touches.began(p, id);
      s_.touches.ended(p, id);
      return ok;
    }
    const char* phase = json_string_value(json_object_get(cmd, "phase"));
    const std::string ph = phase ? phase : "";
    if (ph == "began") {
      s_.touches.began(p, id);
    } else if (ph == "moved") {
      s_.touches.moved(p, id);
    } else if (ph == "ended") {
      s_.touches.ended(p, id);
    } else {
      problem = "touch needs \"phase\": began, moved or ended";
      json_decref(ok);
      return nullptr;
    }
    return ok;
  }
  if (c == "key") {
    const char* key = json_string_value(json_object_get(cmd, "name"));
    const char* phase = json_string_value(json_object_get(cmd, "phase"));
    const std::string ph = phase ? phase : "";
    if (!key || (ph != "down" && ph != "up")) {
      problem = "key needs \"name\" (such as Escape, Space, Return, R) and \"phase\": down or up";
      json_decref(ok);
      return nullptr;
    }
    const Key k = keyNamed(key);
    std::string did;
    if (ph == "down")
      did = s_.input.keyDown(k);
    else
      s_.input.keyUp(k);
    json_object_set_new(ok, "did", json_string(did.c_str()));
    return ok;
  }
  if (c == "text") {
    const char* typed = json_string_value(json_object_get(cmd, "text"));
    if (!typed) {
      problem = "text needs \"text\": the UTF-8 typed";
      json_decref(ok);
      return nullptr;
    }
    json_object_set_new(ok, "typed", json_boolean(s_.input.text(typed)));
    return ok;
  }
  if (c == "pad") return pad(cmd, ok, problem);
  if (c == "screen") {
    engine::Layer* screen = d->getRunningScreen();
    json_object_set_new(ok, "screen", json_string(screen ? screen->screenName().c_str() : ""));
    json_object_set_new(ok, "transitioning", json_boolean(d->isTransitioning()));
    return ok;
  }
  if (c == "nodes") {
    json_object_set_new(ok, "nodes", describeNodes(d->getRunningScene()));
    json_object_set_new(ok, "overlay", describeNodes(d->getOverlay(), &s_.services));
    return ok;
  }
  if (c == "state") {
    engine::Layer* screen = d->getRunningScreen();
    if (auto* game = dynamic_cast<Screen*>(screen)) {
      json_t* state = screenState(*game);
      json_object_update_missing(ok, state);
      json_decref(state);
    }
    json_object_set_new(ok, "timers", timersOf(screen));
    return ok;
  }
  if (c == "settings") {
    json_t* all = json_object();
    for (const auto& kv : s_.settings.all())
      json_object_setn_new(all, kv.first.data(), kv.first.size(), json_integer(kv.second));
    json_object_set_new(ok, "settings", all);
    return ok;
  }
  if (c == "set") {
    const char* key = json_string_value(json_object_get(cmd, "key"));
    json_t* value = json_object_get(cmd, "value");
    if (!key || !key[0] || !json_is_integer(value) ||
        json_integer_value(value) < std::numeric_limits<int>::min() ||
        json_integer_value(value) > std::numeric_limits<int>::max()) {
      problem = "set needs a non-empty \"key\" and a 32-bit integer \"value\"";
      json_decref(ok);
      return nullptr;
    }
    const std::string refused = s_.settings.refusal(key);
    if (!refused.empty() || !s_.settings.setInt(key, int(json_integer_value(value)))) {
      problem = "set refused: " + (refused.empty() ? std::string("the settings store refused the key") : refused);
      json_decref(ok);
      return nullptr;
    }
    s_.settings.flush();  // what a tool set is on disk when it is answered
    return ok;
  }
  if (c == "bridge") {
    json_t* sent = json_array();
    for (const std::string& m : s_.bridge.takeSent()) json_array_append_new(sent, messageValue(m));
    json_t* opened = json_array();
    for (const std::string& u : s_.services.takeOpened())
      json_array_append_new(opened, json_string(u.c_str()));
    json_object_set_new(ok, "sent", sent);
    json_object_set_new(ok, "opened", opened);
    json_object_set_new(ok, "clipboard", json_string(s_.services.clipboard().c_str()));
    json_object_set_new(ok, "notice", json_string(s_.services.notice().c_str()));
    return ok;
  }
  if (c == "reply") {
    json_t* message = json_object_get(cmd, "message");
    if (!message) {
      problem = "reply needs \"message\"";
      json_decref(ok);
      return nullptr;
    }
    // Whatever arrives goes to the bridge as text; the bridge drops what is not a valid reply.
    if (json_is_string(message)) {
      s_.bridge.postReply(std::string(json_string_value(message), json_string_length(message)));
    } else {
      char* text = json_dumps(message, JSON_COMPACT | JSON_ENCODE_ANY);
      s_.bridge.postReply(text ? text : "");
      std::free(text);
    }
    return ok;
  }
  if (c == "audio") {
    json_t* calls = json_array();
    if (s_.recording) {
      for (const engine::AudioCall& a : s_.recording->takeCalls())
        json_array_append_new(calls, json_pack("{s:s,s:s,s:b,s:f}", "op", a.op.c_str(), "file",
                                               a.file.c_str(), "loop", a.loop, "volume", double(a.volume)));
    }
    json_object_set_new(ok, "calls", calls);
    return ok;
  }
  if (c == "background") {
    s_.background();
    return ok;
  }
  if (c == "foreground") {
    s_.foreground();
    return ok;
  }
  if (c == "blur") {  // the window lost the focus
    s_.lostFocus();
    return ok;
  }
  if (c == "screenshot") {
    const char* path = json_string_value(json_object_get(cmd, "path"));
    if (!path || !path[0]) {
      problem = "screenshot needs a \"path\"";
      json_decref(ok);
      return nullptr;
    }
    if (!d->saveScreenshot(path)) {
      problem = std::string("cannot write a screenshot to ") + path;
      json_decref(ok);
      return nullptr;
    }
    json_object_set_new(ok, "path", json_string(path));
    return ok;
  }
  if (c == "watch") {  // the viewer of a recorded run, while it shows
    const Viewer* v = s_.services.viewer();
    json_object_set_new(ok, "watching", json_boolean(v != nullptr));
    if (v) {
      json_object_set_new(ok, "paused", json_boolean(v->paused()));
      json_object_set_new(ok, "speed", json_integer(v->speed()));
      json_object_set_new(ok, "frame", json_integer(json_int_t(v->frameAt())));
      json_object_set_new(ok, "frames", json_integer(json_int_t(v->frames())));
      json_object_set_new(ok, "distance", json_integer(v->distance()));
      json_object_set_new(ok, "over", json_boolean(v->over()));
      json_object_set_new(ok, "error", json_string(v->error().c_str()));
    }
    return ok;
  }
  if (c == "quit") {
    quit = true;
    return ok;
  }
  json_decref(ok);
  problem = "unknown command \"" + c + "\"";
  return nullptr;
}

}  // namespace host
