// The world's input: events from the window or a script are queued and applied at the start of
// each frame, so every Update of a frame sees the same keys, mouse and touches.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_event.h"
#include "platform/input/key_code.h"
#include "platform/input/touch.h"
#include "platform/object/world_system.h"

namespace platform {

enum class CursorLockMode { None, Locked };

class InputSystem : public WorldSystem {
 public:
  // A "Mouse X"/"Mouse Y" unit is this many pixels of motion.
  static constexpr float kMouseAxisPerPixel = 0.1f;
  static constexpr int kMouseButtons = 3;
  static constexpr int kEmulatedFingerId = 0;

  explicit InputSystem(World& world) : WorldSystem(world) {}

  // Before every other system, so pointer events see this frame's touches.
  int Order() const override { return -100; }
  void FrameBegin() override;

  // Applied at the start of the frame `framesFromNow` frames ahead (0: the next one to begin).
  void Push(InputEvent event, int framesFromNow = 0);

  // While a text field of the world's UI has the focus, the keys read as up, here and in the
  // keyboard axes: typing "r" or a space in a chat neither reloads nor jumps. The typed text still
  // reaches the field, and the mouse and touches read as always.
  bool KeysGoToText() const;
  bool GetKey(KeyCode key) const { return !KeysGoToText() && Bit(held_, key); }
  bool GetKeyDown(KeyCode key) const { return !KeysGoToText() && Bit(down_, key); }
  bool GetKeyUp(KeyCode key) const { return !KeysGoToText() && Bit(up_, key); }
  bool AnyKey() const { return (!KeysGoToText() && held_.any()) || mouseHeld_.any(); }
  bool AnyKeyDown() const { return (!KeysGoToText() && down_.any()) || mouseDown_.any(); }

  Vector2 MousePosition() const { return mouse_; }
  Vector2 MouseDelta() const { return mouseDelta_; }
  Vector2 MouseScrollDelta() const { return scroll_; }
  bool GetMouseButton(int button) const { return MouseBit(mouseHeld_, button); }
  bool GetMouseButtonDown(int button) const { return MouseBit(mouseDown_, button); }
  bool GetMouseButtonUp(int button) const { return MouseBit(mouseUp_, button); }

  // "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal" (A/D, arrows), "Vertical" (S/W, arrows);
  // another name reads 0 with a warning.
  float GetAxis(std::string_view name) const;

  const std::vector<Touch>& Touches() const { return touches_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // The touch at `index`, or a resting touch with finger id -1 when there is none.
  Touch GetTouch(int index) const;
  // Becomes true once a touch event arrives. While false, the left mouse button acts as one finger.
  bool TouchSupported() const { return touchSupported_; }
  void SetTouchSupported(bool supported) { touchSupported_ = supported; }

  // Characters typed this frame; backspace is '\b' and return '\n'.
  const std::string& InputString() const { return text_; }

  CursorLockMode CursorLock() const { return lock_; }
  void SetCursorLock(CursorLockMode mode) { lock_ = mode; }
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

 private:
  using KeyBits = std::bitset<static_cast<std::size_t>(KeyCode::Count)>;
  using MouseBits = std::bitset<kMouseButtons>;
  static bool Bit(const KeyBits& bits, KeyCode key);
  static bool MouseBit(const MouseBits& bits, int button);

  void StartFrame();
  // False when the event must wait a frame (a press and release in one frame would be lost).
  bool Apply(const InputEvent& e);
  bool ApplyKey(const InputEvent& e);
  bool ApplyMouseButton(const InputEvent& e);
  bool ApplyTouch(const InputEvent& e);
  void EmulateTouch();
  Touch* FindTouch(int finger);

  struct Queued {
    std::int64_t frame;
    InputEvent event;
  };
  std::vector<Queued> queue_;
  std::int64_t frame_ = 0;
  KeyBits held_, down_, up_;
  MouseBits mouseHeld_, mouseDown_, mouseUp_;
  Vector2 mouse_{0}, mouseDelta_{0}, scroll_{0};
  std::vector<Touch> touches_;
  bool touchSupported_ = false;
  std::string text_;
  CursorLockMode lock_ = CursorLockMode::None;
  bool cursorVisible_ = true;
};

}  // namespace platform
