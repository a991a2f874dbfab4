/*
 * Update adds up frame time until TimeUntilFadeout has passed, then moves the image's colour
 * toward the one saved in Awake, with alpha 0.
 */
#include "core/ui_fade_out.h"

#include <algorithm>

#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/time/clock.h"
#include "platform/ui/image.h"

void UiFadeOut::Awake() {
  if (platform::Image* image = GetComponent<platform::Image>()) c = image->color;
}

void UiFadeOut::Update() {
  if (elapsed <= TimeUntilFadeout) {
    elapsed += platform::Time::DeltaTime();
    return;
  }
  platform::Image* image = GetComponent<platform::Image>();
  if (!image) return;
  image->color = platform::LerpColor(image->color, platform::Color{c.r, c.g, c.b, 0}, std::clamp(LerpTime, 0.0f, 1.0f));
  // Each blend covers a fraction, so zero is approached, not met: from alpha 1 at 0.05, frame 135
  // passes this limit.
  if (image->color.a <= 0.001f) GetWorld().Destroy(gameObject());
}
