/*
 * Finds the input system of the current world, which must exist.
 */
#include "platform/input/input.h"

#include "platform/object/world.h"

namespace platform {

InputSystem& Input::System() { return World::Current()->GetSystem<InputSystem>(); }

}  // namespace platform
