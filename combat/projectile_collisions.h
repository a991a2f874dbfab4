// A launched or thrown object passes through the player it came from: his avatar, head and held
// weapon included, since it starts out inside them.
#pragma once

namespace platform {
class GameObject;
}

// The projectile's collider ignores collisions with every collider of `body` and below it.
void IgnoreBody(platform::GameObject& projectile, const platform::GameObject* body);
// The same for the local player's avatar and first-person rig.
void IgnoreLocalPlayer(platform::GameObject& projectile);
