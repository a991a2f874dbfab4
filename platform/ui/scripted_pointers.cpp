/*
 * Keeps a list of pointers that calls edit between polls, and hands it out as one frame's input.
 * Pointers() copies the list before it clears the per-frame flags and scroll, so a press, release
 * or wheel step is reported once. Poll once a frame: a second poll would no longer see them.
 */
#include "platform/ui/scripted_pointers.h"

#include <algorithm>

namespace platform {

// An unknown id is added at `position`. The reference holds only until the list next gains or
// loses an entry.
PointerSample& ScriptedPointers::Find(int id, Vector2 position) {
  for (PointerSample& p : pointers_) {
    if (p.id == id) return p;
  }
  PointerSample added;
  added.id = id;
  added.position = position;
  pointers_.push_back(added);
  return pointers_.back();
}

void ScriptedPointers::Press(int id, Vector2 position) {
  PointerSample& p = Find(id, position);
  p.position = position;
  p.down = true;
  p.pressedThisFrame = true;
}

void ScriptedPointers::MoveTo(int id, Vector2 position) { Find(id, position).position = position; }

void ScriptedPointers::Release(int id) {
  for (PointerSample& p : pointers_) {
    // A pointer that is not down reports no release.
    if (p.id == id && p.down) {
      p.down = false;
      p.releasedThisFrame = true;
    }
  }
}

void ScriptedPointers::ReleaseAt(int id, Vector2 position) {
  MoveTo(id, position);
  Release(id);
}

// Steps add up until the next poll; a pointer already known keeps its position.
void ScriptedPointers::Scroll(int id, Vector2 delta) { Find(id, {0, 0}).scrollDelta += delta; }

void ScriptedPointers::Cancel(int id) {
  std::erase_if(pointers_, [id](const PointerSample& p) { return p.id == id; });
}

std::vector<PointerSample> ScriptedPointers::Pointers() {
  std::vector<PointerSample> frame = pointers_;
  // Fingers leave once their release was seen; the mouse stays to hover.
  std::erase_if(pointers_, [](const PointerSample& p) { return p.releasedThisFrame && p.id != PointerSample::kMouse; });
  for (PointerSample& p : pointers_) {
    p.pressedThisFrame = false;
    p.releasedThisFrame = false;
    p.scrollDelta = {0, 0};
  }
  return frame;
}

}  // namespace platform
