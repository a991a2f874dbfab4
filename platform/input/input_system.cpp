/*
 * Turns queued input events into state that stays the same for a whole frame. Push stores an event
 * with the frame it is due; FrameBegin clears what lasts one frame, applies the due events in
 * order and advances the frame number. An event that Apply refuses goes back into the queue for
 * the next frame, so a press and release that arrive together are still seen as two frames. Held
 * keys and buttons carry over, while downs, ups, motion and text do not.
 */
#include "platform/input/input_system.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/object/world.h"
#include "platform/ui/ui_system.h"

namespace platform {

bool InputSystem::Bit(const KeyBits& bits, KeyCode key) {
  const auto i = static_cast<std::size_t>(key);
  return i < bits.size() && bits[i];
}

bool InputSystem::MouseBit(const MouseBits& bits, int button) {
  return button >= 0 && button < kMouseButtons && bits[static_cast<std::size_t>(button)];
}

// False when the world has no UI system or nothing in it has the focus.
bool InputSystem::KeysGoToText() const {
  const UiSystem* ui = world().FindSystem<UiSystem>();
  return ui && ui->Focused();
}

void InputSystem::Push(InputEvent event, int framesFromNow) {
  // frame_ already names the frame that the next FrameBegin will start, so 0 means that one;
  // negative values count as 0.
  queue_.push_back({frame_ + std::max(framesFromNow, 0), std::move(event)});
}

void InputSystem::FrameBegin() {
  StartFrame();
  std::vector<Queued> later;
  for (Queued& q : queue_) {
    // An event that is not due is kept without being applied. For a key pressed and released
    // before frame 7, the press applies in 7, the release is refused and becomes due in 8.
    if (q.frame > frame_ || !Apply(q.event)) {
      later.push_back(std::move(q));
      later.back().frame = std::max(later.back().frame, frame_ + 1);
    }
  }
  queue_ = std::move(later);
  // Runs after the queue so that the emulated finger follows this frame's mouse state.
  if (!touchSupported_) EmulateTouch();
  ++frame_;
}

void InputSystem::StartFrame() {
  down_.reset();
  up_.reset();
  mouseDown_.reset();
  mouseUp_.reset();
  mouseDelta_ = Vector2(0);
  scroll_ = Vector2(0);
  text_.clear();
  // Ended touches go only now, after a full frame in which they could be read.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2(0);
  }
}

bool InputSystem::Apply(const InputEvent& e) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      return ApplyKey(e);
    case Kind::MouseDown:
    case Kind::MouseUp:
      return ApplyMouseButton(e);
    case Kind::MouseMove:
      mouse_ = e.position;
      mouseDelta_ += e.delta;
      return true;
    case Kind::MouseWheel:
      scroll_ += e.delta;
      return true;
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp:
      return ApplyTouch(e);
    case Kind::Text:
      text_ += e.text;
      return true;
    case Kind::FocusLost:
      // Releases arriving while another window has focus are never seen; let go of everything.
      up_ |= held_;
      // Cleared after the copy into up_, so each key that was held reports its release.
      held_.reset();
      mouseUp_ |= mouseHeld_;
      mouseHeld_.reset();
      return true;
  }
  return true;
}

bool InputSystem::ApplyKey(const InputEvent& e) {
  const auto i = static_cast<std::size_t>(e.key);
  if (e.key == KeyCode::None || i >= held_.size()) return true;
  if (e.kind == InputEvent::Kind::KeyDown) {
    if (held_[i]) return true;  // key repeat
    held_[i] = down_[i] = true;
    // Text readers get these two keys as characters, in order with the typed text. Repeats have
    // returned above, so holding the key adds one character only.
    if (e.key == KeyCode::Backspace) text_ += '\b';
    if (e.key == KeyCode::Return) text_ += '\n';
    return true;
  }
  // The press came in this same frame, so the release waits for the next one.
  if (down_[i]) return false;
  if (held_[i]) up_[i] = true;
  held_[i] = false;
  return true;
}

bool InputSystem::ApplyMouseButton(const InputEvent& e) {
  if (e.button < 0 || e.button >= kMouseButtons) return true;
  const auto b = static_cast<std::size_t>(e.button);
  // Button events carry their own position, so a click lands in the right place even without a
  // move before it.
  mouse_ = e.position;
  if (e.kind == InputEvent::Kind::MouseDown) {
    if (!mouseHeld_[b]) mouseHeld_[b] = mouseDown_[b] = true;
    return true;
  }
  if (mouseDown_[b]) return false;
  if (mouseHeld_[b]) mouseUp_[b] = true;
  mouseHeld_[b] = false;
  return true;
}

bool InputSystem::ApplyTouch(const InputEvent& e) {
  // From the first touch event on, FrameBegin stops making a finger from the mouse.
  touchSupported_ = true;
  Touch* t = FindTouch(e.finger);
  switch (e.kind) {
    case InputEvent::Kind::TouchDown:
      // A finger already down makes this a duplicate, which is dropped. If it has just ended, the
      // event waits a frame, until StartFrame has removed the old touch.
      if (t) return t->phase != TouchPhase::Ended;  // the same finger again once the old one is gone
      touches_.push_back({e.finger, e.position, Vector2(0), TouchPhase::Began});
      return true;
    case InputEvent::Kind::TouchMove:
      if (!t || t->phase == TouchPhase::Ended) return true;
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      // A finger that moves in its first frame still reads as Began, so its start is not missed.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      return true;
    default:
      if (!t || t->phase == TouchPhase::Ended) return true;
      // Like a key, a tap within one frame is spread over two.
      if (t->phase == TouchPhase::Began) return false;
      t->phase = TouchPhase::Ended;
      return true;
  }
}

void InputSystem::EmulateTouch() {
  Touch* t = FindTouch(kEmulatedFingerId);
  // Only a new press of the left button starts the finger, and the return leaves it as Began for
  // this frame.
  if (mouseDown_[0] && !t) {
    touches_.push_back({kEmulatedFingerId, mouse_, Vector2(0), TouchPhase::Began});
    return;
  }
  if (!t) return;
  t->deltaPosition = mouse_ - t->position;
  t->position = mouse_;
  if (mouseUp_[0] || !mouseHeld_[0]) {
    t->phase = TouchPhase::Ended;
  } else if (t->deltaPosition != Vector2(0)) {
    t->phase = TouchPhase::Moved;
  }
}

// The pointer leads into touches_ and is no longer valid once a touch is added or removed.
Touch* InputSystem::FindTouch(int finger) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == finger; });
  return it == touches_.end() ? nullptr : &*it;
}

Touch InputSystem::GetTouch(int index) const {
  // A bad index gives a cancelled touch with finger -1 instead of failing.
  if (index < 0 || index >= TouchCount()) return {-1, Vector2(0), Vector2(0), TouchPhase::Canceled};
  return touches_[static_cast<std::size_t>(index)];
}

float InputSystem::GetAxis(std::string_view name) const {
  auto pair = [&](KeyCode a, KeyCode b, KeyCode c, KeyCode d) {
    // Each side counts once however many of its keys are held: D with the right arrow gives 1, D
    // with A gives 0.
    return static_cast<float>((GetKey(a) || GetKey(b)) - (GetKey(c) || GetKey(d)));
  };
  if (name == "Mouse X") return mouseDelta_.x * kMouseAxisPerPixel;
  if (name == "Mouse Y") return mouseDelta_.y * kMouseAxisPerPixel;
  if (name == "Mouse ScrollWheel") return scroll_.y * kMouseAxisPerPixel;
  if (name == "Horizontal") return pair(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow);
  if (name == "Vertical") return pair(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow);
  Log::Limited(LogLevel::Warning, "input-axis " + std::string(name), "Input axis \"" + std::string(name) + "\" is not set up; it reads 0");
  return 0;
}

}  // namespace platform
