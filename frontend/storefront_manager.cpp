/*
 * Destroys its own game object as soon as it wakes.
 */
#include "frontend/storefront_manager.h"

#include "platform/object/game_object.h"
#include "platform/object/world.h"

void StorefrontManager::Awake() { platform::Destroy(gameObject()); }
