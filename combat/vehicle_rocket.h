// The host's side of a vehicle gun's shot request, shared by tanks and helicopters.
#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/object/field_codec.h"
#include "platform/object/game_object.h"
#include "platform/object/transform.h"

// Spawns one `rocket` at `position` flying along `direction` (a template that pushes its rocket
// backwards is turned round), credited to `sender` and passing through every collider of `vehicle`. Refused with a warning, spawning nothing, when the values are not finite,
// the point is out of reach of the host's copy of `muzzle`, or no rocket is left. True when it fired.
bool FireVehicleRocket(const platform::TemplateRef& rocket, platform::Vector3 position, platform::Vector3 direction,
                       const platform::Transform& muzzle, std::int32_t ammunition, std::uint64_t sender,
                       platform::GameObject& vehicle);
