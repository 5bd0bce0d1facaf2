// The window's events, one at a time.
#include "window_events.h"

namespace desktop {

// Routes each SDL event to the game session and tells the caller, by false from handle, when to
// quit. Keys, text and pads go to dispatchInput first; what it leaves is treated as window, mouse
// or finger events. Pointer positions are turned into output pixels and then, through the
// letterbox, into game coordinates, so setGeometry has to supply current sizes before pointer
// events are handled. afterFrame brings SDL's text input and screen saver in line with the
// session's state.
engine::Vec2 windowToOutput(engine::Vec2 p, engine::Size window, engine::Size output, bool normalised) {
  if (normalised) return engine::Vec2(p.x * output.width, p.y * output.height);
  // In an 800 wide window with a 1600 wide output, x = 100 becomes 200. A window side of zero
  // leaves the coordinate as it is instead of dividing by it.
  return engine::Vec2(window.width > 0 ? p.x * output.width / window.width : p.x,
                      window.height > 0 ? p.y * output.height / window.height : p.y);
}

void WindowEvents::setGeometry(engine::Size window, engine::Size output, const host::Letterbox& box) {
  window_ = window;
  output_ = output;
  box_ = box;
}

engine::Vec2 WindowEvents::mouse(int x, int y) const {
  return windowToOutput(engine::Vec2(float(x), float(y)), window_, output_, false);
}

engine::Vec2 WindowEvents::finger(float x, float y) const {
  return windowToOutput(engine::Vec2(x, y), window_, output_, true);
}

// Presses start only on the picture; a drag that strays onto a bar stays at its edge.
bool WindowEvents::press(engine::Vec2 out, int id) {
  engine::Vec2 p;
  // A press on a bar starts no touch, and the false result keeps callers from sending moves or an
  // end for it.
  if (!box_.toGame(out, p)) return false;
  session_.input.pointerUsed();
  session_.touches.began(p, id);
  return true;
}

void WindowEvents::windowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      session_.lostFocus();  // a run comes back paused
      // Minimized and hidden can both arrive for one absence; away_ lets background() run once
      // until the window returns.
      if (!away_) session_.background();
      away_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      if (away_) session_.foreground();
      away_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      session_.input.keyUp(host::Key::Alt);  // its key-up goes to the window that took the focus
      session_.lostFocus();
      break;
    default:
      break;
  }
}

void WindowEvents::afterFrame() {
  // SDL's text events (with the system's input method) only while a name is being typed.
  const bool typing = session_.input.typing();
  if (typing != SDL_IsTextInputActive()) {
    if (typing)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  const bool playing = host::runPlaying();
  // Returns early while nothing changed, so work needed on every frame belongs above this line.
  if (playing == keptAwake_) return;
  if (playing)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
  keptAwake_ = playing;
}

bool WindowEvents::handle(const SDL_Event& e) {
  // Tested before dispatchInput, which reports every key press as handled and would swallow the
  // shortcut.
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL)) return false;
  if (dispatchInput(e, session_.input, pads_)) return true;
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_APP_WILLENTERBACKGROUND: {
      SDL_WindowEvent w{};
      w.event = SDL_WINDOWEVENT_HIDDEN;
      windowEvent(w);
      break;
    }
    case SDL_APP_DIDENTERFOREGROUND: {
      SDL_WindowEvent w{};
      w.event = SDL_WINDOWEVENT_SHOWN;
      windowEvent(w);
      break;
    }
    case SDL_WINDOWEVENT:
      windowEvent(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL also reports touches as mouse events; the finger cases handle those, so counting them
      // here would start each touch twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = press(mouse(e.button.x, e.button.y), 0);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      session_.touches.moved(box_.toGameClamped(mouse(e.motion.x, e.motion.y)), 0);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      session_.touches.ended(box_.toGameClamped(mouse(e.button.x, e.button.y)), 0);
      break;
    case SDL_FINGERDOWN:
      if (press(finger(e.tfinger.x, e.tfinger.y), nextFinger_)) {
        fingers_[e.tfinger.fingerId] = nextFinger_;
        // Ids run up to 1000 and then restart at 1, never at 0, which is the mouse's.
        nextFinger_ = nextFinger_ >= 1000 ? 1 : nextFinger_ + 1;
      }
      break;
    case SDL_FINGERMOTION: {
      auto f = fingers_.find(e.tfinger.fingerId);
      if (f != fingers_.end()) session_.touches.moved(box_.toGameClamped(finger(e.tfinger.x, e.tfinger.y)), f->second);
      break;
    }
    case SDL_FINGERUP: {
      auto f = fingers_.find(e.tfinger.fingerId);
      if (f == fingers_.end()) break;
      // Copied out first, because erasing the entry invalidates the iterator.
      const int id = f->second;
      fingers_.erase(f);
      session_.touches.ended(box_.toGameClamped(finger(e.tfinger.x, e.tfinger.y)), id);
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace desktop
