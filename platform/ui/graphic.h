// Something a canvas draws in its object's rectangle, and what pointers hit.
#pragma once

#include "platform/base/math.h"
#include "platform/object/behaviour.h"

namespace platform {

class RectTransform;

class Graphic : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The colour as drawn: the authored colour times the tint a selectable widget gives it.
  Color DrawColor() const;
  void SetTint(Color tint) { tint_ = tint; }

 private:
  Color tint_{1, 1, 1, 1};
};

}  // namespace platform
