/*
 * Owns an SDL window with its OpenGL context and turns SDL's events into the game's input events.
 * Open makes the video system, the window and the context in that order and returns null when one
 * of them fails. PollEvents empties SDL's queue through Translate, which converts keys, buttons
 * and positions and pushes them to the InputSystem. A quit event sets closeRequested_, which
 * nothing here resets, so later polls keep returning false.
 */
#include "platform/render/window.h"

#include <cstdlib>

#include <SDL.h>

#include "platform/base/log.h"
#include "platform/input/input_system.h"

namespace platform {
namespace {

// The three ranges count from their first key, so they rely on KeyCode listing letters, digits and
// function keys in SDL's order without gaps: SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2. A
// key not listed gives None.
KeyCode ToKeyCode(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    default: return KeyCode::None;
  }
}

// SDL counts left, middle, right as 1, 2, 3, while the game has right before middle. -1 marks the
// other buttons, which Translate drops.
int ToButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

bool Window::HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    // A variable set to an empty string counts as not set.
    if (const char* v = std::getenv(name); v && *v) return true;
  }
  return false;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("No window: the video system cannot start: ") + SDL_GetError());
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before either.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!w->window_) {
    Log::Error(std::string("No window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(static_cast<SDL_Window*>(w->window_));
  if (!w->context_) {
    Log::Error(std::string("No OpenGL 3.3 core context: ") + SDL_GetError());
    // The half-made Window is destroyed on return, and its destructor takes down the SDL window
    // and the video system.
    return nullptr;
  }
  // The result is not needed: a driver that refuses still leaves a usable window.
  w->SetVsync(options.vsync);
  return w;
}

Window::~Window() {
  closing_.Invoke();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

bool Window::SetVsync(bool on) {
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) == 0) return true;
  // Virtual and some software displays have no vertical sync; frames are then paced by the
  // frame-rate limit, so this is worth knowing but nothing to warn about.
  Log::Info(std::string("Vertical sync cannot be switched ") + (on ? "on" : "off") + ": " + SDL_GetError());
  return false;
}

// Any interval but 0 counts, so SDL's -1 for adaptive sync reads as on.
bool Window::Vsync() const { return SDL_GL_GetSwapInterval() != 0; }

void Window::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

bool Window::PollEvents(InputSystem& input) {
  // A quit event does not cut the loop short; events queued behind it still reach the input.
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(&e, input);
  // Applied on every poll, after the events, so a lock or visibility the game changed since the
  // last poll takes effect here.
  SDL_SetRelativeMouseMode(input.CursorLock() == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(input.CursorVisible() ? SDL_ENABLE : SDL_DISABLE);
  return !closeRequested_;
}

// Gives a finger a small id that it keeps until release. With 0 and 2 held, a new finger gets 1.
// On release the entry is erased only after its id was read, so the caller can still report which
// finger lifted.
int Window::FingerId(std::int64_t platformFinger, bool release) {
  auto it = fingers_.find(platformFinger);
  int id = 0;
  if (it != fingers_.end()) {
    id = it->second;
  } else {
    // The smallest id no finger holds, as touch screens number fingers.
    auto taken = [&](int candidate) {
      for (const auto& entry : fingers_) {
        if (entry.second == candidate) return true;
      }
      return false;
    };
    while (taken(id)) ++id;
    fingers_[platformFinger] = id;
  }
  if (release) fingers_.erase(platformFinger);
  return id;
}

void Window::Translate(const void* sdlEvent, InputSystem& input) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  int width = 1, height = 1, windowWidth = 1, windowHeight = 1;
  // The sizes are read anew for each event, since a resize changes them. With a window of 200 x
  // 100 units and a drawable of 400 x 200 pixels both factors are 2, and the window point (50, 10)
  // becomes (100, 200 - 20) = (100, 180).
  DrawableSize(width, height);
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &windowWidth, &windowHeight);
  // At least 1, so a window size of 0 does not divide by zero.
  const float sx = static_cast<float>(width) / static_cast<float>(std::max(windowWidth, 1));
  const float sy = static_cast<float>(height) / static_cast<float>(std::max(windowHeight, 1));
  // SDL counts from the top-left in window units; the game from the bottom-left in pixels.
  auto at = [&](int x, int y) { return Vector2(static_cast<float>(x) * sx, static_cast<float>(height) - static_cast<float>(y) * sy); };
  using Kind = InputEvent::Kind;
  switch (e.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // SDL repeats the key-down while a key is held; only the first press is passed on. A key
      // without a KeyCode still goes through, as None.
      if (!e.key.repeat)
        input.Push(InputEvent::Key(e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, ToKeyCode(e.key.keysym.sym)));
      break;
    case SDL_TEXTINPUT: {
      // SDL sends typed text apart from the keys, after the keyboard layout was applied, so
      // characters come from here and not from KeyDown.
      InputEvent text;
      text.kind = Kind::Text;
      text.text = e.text.text;
      input.Push(std::move(text));
      break;
    }
    case SDL_MOUSEMOTION:
      // SDL can also report touches as mouse events, marked with this id; the finger events below
      // already carry them. The vertical movement changes sign because SDL's y grows downwards: -3
      // becomes 3 times sy.
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        input.Push(InputEvent::Move(at(e.motion.x, e.motion.y),
                                    {static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy}));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && ToButton(e.button.button) >= 0)
        input.Push(InputEvent::Mouse(e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp,
                                     ToButton(e.button.button), at(e.button.x, e.button.y)));
      break;
    case SDL_MOUSEWHEEL: {
      InputEvent wheel;
      wheel.kind = Kind::MouseWheel;
      // Wheel steps are not positions, so they are neither scaled to pixels nor flipped.
      wheel.delta = {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
      input.Push(std::move(wheel));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse case: a mouse reported as a finger, which the mouse events already cover.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      const Kind kind = e.type == SDL_FINGERDOWN ? Kind::TouchDown : e.type == SDL_FINGERUP ? Kind::TouchUp : Kind::TouchMove;
      // Only a lift frees the id, and the lift event itself still carries it.
      const int finger = FingerId(e.tfinger.fingerId, kind == Kind::TouchUp);
      // SDL gives finger positions as fractions of the window, so they are multiplied by the pixel
      // size directly, without sx and sy. With a height of 100, a y of 0.75 from the top becomes
      // 25 from the bottom.
      Vector2 p(e.tfinger.x * static_cast<float>(width), (1 - e.tfinger.y) * static_cast<float>(height));
      input.Push(InputEvent::Finger(kind, finger, p));
      break;
    }
    case SDL_WINDOWEVENT:
      // Losing focus is the only window event passed on; a resize needs nothing here.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        InputEvent lost;
        lost.kind = Kind::FocusLost;
        input.Push(std::move(lost));
      }
      break;
    default:
      break;
  }
}

}  // namespace platform
