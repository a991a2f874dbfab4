// How far from the sender's avatar the host accepts a point a client names (a projectile's start, a
// fire, a vehicle's shot): a client's camera is never further from its avatar than this.
#pragma once

inline constexpr float kRemotePointReach = 10.0f;
