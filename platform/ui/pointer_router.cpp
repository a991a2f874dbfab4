/*
 * Compares each frame's pointer samples with the state kept per pointer id and sends the
 * differences to widgets as events. Route first cancels pointers that have vanished, then takes
 * each sample through hover, press, move, scroll and release in that order. Press records which
 * objects own the pointer, and Move and Release work from those records rather than from what is
 * under the pointer now.
 */
#include "platform/ui/pointer_router.h"

#include <algorithm>

#include "platform/ui/event_dispatch.h"

namespace platform {
namespace {

// Lists the object and its ancestors, leaf first; a null leaf gives an empty list, which lets
// Hover treat leaving everything as an ordinary change.
std::vector<GameObject*> Chain(GameObject* leaf) {
  std::vector<GameObject*> chain;
  for (Transform* t = leaf ? &leaf->transform() : nullptr; t; t = t->Parent()) chain.push_back(&t->gameObject());
  return chain;
}

bool Contains(const std::vector<GameObject*>& list, GameObject* o) {
  return std::find(list.begin(), list.end(), o) != list.end();
}

}  // namespace

PointerRouter::PointerRouter(Raycast raycast, PressListener onPress)
    : raycast_(std::move(raycast)), onPress_(std::move(onPress)) {}

PointerRouter::State& PointerRouter::StateFor(const PointerSample& sample) {
  for (State& s : states_) {
    if (s.id == sample.id) return s;
  }
  // A new pointer starts at its sample's position, so its first delta is zero and not a jump from
  // the origin.
  State added;
  added.id = sample.id;
  added.position = sample.position;
  states_.push_back(added);
  return states_.back();
}

PointerEventData PointerRouter::EventFor(const State& state, Vector2 delta) const {
  PointerEventData e;
  e.pointerId = state.id;
  e.position = state.position;
  e.delta = delta;
  e.pressPosition = state.pressPosition;
  e.dragging = state.dragging;
  return e;
}

void PointerRouter::Route(const std::vector<PointerSample>& pointers) {
  auto present = [&](int id) {
    return std::any_of(pointers.begin(), pointers.end(), [id](const PointerSample& p) { return p.id == id; });
  };
  // Pointers that are gone are cancelled first, without clicks.
  for (State& s : states_) {
    if (present(s.id)) continue;
    // Release comes before Hover so that the widget gets its up and end-drag events before the
    // exit, and both need the state that is erased below.
    if (s.down) Release(s, nullptr, false);
    Hover(s, nullptr);
  }
  std::erase_if(states_, [&](const State& s) { return !present(s.id); });

  for (const PointerSample& sample : pointers) {
    State& state = StateFor(sample);
    Vector2 delta = sample.position - state.position;
    state.position = sample.position;
    GameObject* hit = raycast_(sample.position);
    Hover(state, hit);
    // Press, move and release are separate checks rather than alternatives, so a tap that starts
    // and ends within one frame passes through both Press and Release.
    if (sample.pressedThisFrame && !state.down) Press(state, hit);
    if (state.down && (delta.x != 0 || delta.y != 0)) Move(state, delta);
    if (sample.scrollDelta.x != 0 || sample.scrollDelta.y != 0) {
      PointerEventData e = EventFor(state);
      e.scrollDelta = sample.scrollDelta;
      // Scrolling goes to whatever is under the pointer, even while another widget holds the
      // press.
      SendTo<ScrollHandler>(FindHandlerObject<ScrollHandler>(hit), [&](ScrollHandler& h) { h.OnScroll(e); });
    }
    if (state.down && (sample.releasedThisFrame || !sample.down)) Release(state, hit, true);
  }
}

void PointerRouter::Hover(State& state, GameObject* hit) {
  GameObject* old = state.hovered.Get();
  if (old == hit) return;
  // Enter and exit go to every object of the two chains below their common ancestor.
  std::vector<GameObject*> oldChain = Chain(old);
  std::vector<GameObject*> newChain = Chain(hit);
  state.hovered = hit;
  PointerEventData e = EventFor(state);
  // Exits run from the leaf upwards and enters from the outermost object inwards; shared ancestors
  // get neither.
  for (GameObject* o : oldChain) {
    if (!Contains(newChain, o)) SendTo<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.OnPointerExit(e); });
  }
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
    if (!Contains(oldChain, *it)) SendTo<PointerEnterHandler>(*it, [&](PointerEnterHandler& h) { h.OnPointerEnter(e); });
  }
}

void PointerRouter::Press(State& state, GameObject* hit) {
  state.down = true;
  state.dragging = false;
  state.eligibleForClick = true;
  state.pressPosition = state.position;
  onPress_(hit);
  PointerEventData e = EventFor(state);
  // The down event is sent before the press and drag targets are recorded.
  GameObject* down = FindHandlerObject<PointerDownHandler>(hit);
  SendTo<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
  // A widget that only clicks is pressed too, so that it can be clicked.
  state.press = down ? down : FindHandlerObject<PointerClickHandler>(hit);
  state.drag = FindHandlerObject<DragHandler>(hit);
}

void PointerRouter::Move(State& state, Vector2 delta) {
  GameObject* drag = state.drag.Get();
  if (!drag) return;
  if (!state.dragging) {
    Vector2 moved = state.position - state.pressPosition;
    // Until the threshold is passed no drag events are sent: a wobble from (150, 150) to (155,
    // 152) is about 5.4 pixels, below 10. Once dragging, every movement counts.
    if (glm::length(moved) < kDragThreshold) return;
    state.dragging = true;
    PointerEventData begin = EventFor(state, delta);
    SendTo<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(begin); });
  }
  // Dragging takes the pointer from a pressed widget that is not the drag target: a button in a
  // scrolled list does not click.
  if (GameObject* press = state.press.Get(); press && press != drag) {
    PointerEventData up = EventFor(state, delta);
    SendTo<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(up); });
    // With the press cleared, the later Release has no widget to send a second up or a click to.
    state.press = nullptr;
    state.eligibleForClick = false;
  }
  PointerEventData e = EventFor(state, delta);
  SendTo<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(e); });
}

void PointerRouter::Release(State& state, GameObject* hit, bool allowClick) {
  // Built before the state is reset, so the handlers still see the press position and whether a
  // drag was under way.
  PointerEventData e = EventFor(state);
  GameObject* press = state.press.Get();
  SendTo<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
  // The lift must resolve to the same object as the press. A child under the pointer that handles
  // no clicks still resolves to its parent.
  if (allowClick && press && state.eligibleForClick && FindHandlerObject<PointerClickHandler>(hit) == press) {
    SendTo<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
  }
  if (state.dragging) {
    GameObject* drag = state.drag.Get();
    SendTo<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(e); });
  }
  state.down = false;
  state.dragging = false;
  state.eligibleForClick = false;
  state.press = nullptr;
  state.drag = nullptr;
}

void PointerRouter::CancelAll() {
  for (State& s : states_) {
    if (s.down) Release(s, nullptr, false);
    Hover(s, nullptr);
  }
  states_.clear();
}

bool PointerRouter::IsPointerOverWidget(int pointerId) const {
  for (const State& s : states_) {
    // Answers from the last hover update; an id without a state is over nothing.
    if (s.id == pointerId) return static_cast<bool>(s.hovered);
  }
  return false;
}

}  // namespace platform
