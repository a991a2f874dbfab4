/*
 * Destroys the object on waking if DestroyOnMobile is set; DestroyOnPc is not consulted.
 */
#include "world/platform_destroyer.h"

#include "platform/object/world.h"

void PlatformDestroyer::Awake() {
  if (DestroyOnMobile) GetWorld().Destroy(gameObject());
}
