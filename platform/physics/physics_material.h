// How a collider's surface behaves in contacts.
#pragma once

namespace platform {

struct PhysicsMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;
};

}  // namespace platform
