// The game's window and its OpenGL 3.3 core context, on SDL2. Events read from it feed the
// world's input; the renderer draws into it (Renderer::UseWindow) and the app swaps it each frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/base/event.h"
#include "platform/base/math.h"

namespace platform {

class InputSystem;

struct WindowOptions {
  std::string title = "Rubble";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool resizable = true;
};

class Window {
 public:
  // Whether a display (or an SDL video driver) is named in the environment, so opening a window may work.
  static bool HasDisplay();
  // None, with an error line, when no window or no GL 3.3 core context can be made.
  static std::unique_ptr<Window> Open(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // In pixels, which may be more than the window's size on a high-density screen.
  void DrawableSize(int& width, int& height) const;
  // False when the driver refuses to change it.
  bool SetVsync(bool on);
  // Whether swaps wait for the display now: false where vertical sync could not be switched on.
  bool Vsync() const;
  // What the screen shows where no camera draws.
  void SetClearColor(Color color) { clear_ = color; }
  Color ClearColor() const { return clear_; }
  void MakeCurrent();
  void SwapBuffers();
  // Hands the platform's pending events to `input` for its next frame and applies its cursor
  // lock and visibility; false once the user asked to close the window.
  bool PollEvents(InputSystem& input);
  // Raised as the window goes away, while its GL context still exists, so users can let go of it.
  Event<>& Closing() { return closing_; }

 private:
  Window() = default;
  int FingerId(std::int64_t platformFinger, bool release);
  void Translate(const void* sdlEvent, InputSystem& input);

  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  Color clear_{0, 0, 0, 1};
  bool closeRequested_ = false;
  Event<> closing_;
  std::map<std::int64_t, int> fingers_;  // the platform's finger ids to small ones, reused once free
};

}  // namespace platform
