// A pointer source driven by calls, for tests and demos: press, move and lift fingers by id.
#pragma once

#include <vector>

#include "platform/ui/pointer_source.h"

namespace platform {

class ScriptedPointers : public PointerSource {
 public:
  void Press(int id, Vector2 position);
  void MoveTo(int id, Vector2 position);
  void Release(int id);
  // Lifts the pointer and moves it to `position` in the same frame.
  void ReleaseAt(int id, Vector2 position);
  void Scroll(int id, Vector2 delta);
  // Drops a pointer without a release, as when the system takes a touch away.
  void Cancel(int id);

  std::vector<PointerSample> Pointers() override;

 private:
  PointerSample& Find(int id, Vector2 position);
  std::vector<PointerSample> pointers_;
};

}  // namespace platform
