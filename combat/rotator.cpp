/*
 * Turns its object each frame in proportion to the time elapsed.
 */
#include "combat/rotator.h"

#include "platform/object/transform.h"
#include "platform/time/clock.h"

void Rotator::Update() {
  transform().Rotate(-transform().Forward() * RotationSpeed * platform::Time::DeltaTime());
}
