#include "combat/destroy_timer.h"

#include "platform/object/world.h"

void DestroyTimer::Start() { GetWorld().Destroy(gameObject(), seconds); }
