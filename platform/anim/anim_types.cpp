/*
 * Registers Animator with its two authored fields; its running state stays out.
 */
#include "platform/anim/anim_types.h"

#include "platform/anim/animator.h"
#include "platform/object/type_registry.h"

namespace platform {

void RegisterAnimTypes(TypeRegistry& r) { RUBBLE_COMPONENT(r, Animator, controller, speed); }

}  // namespace platform
