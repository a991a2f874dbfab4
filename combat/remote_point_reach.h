// How far from the sender's avatar the host accepts a point a client names (a projectile's start, a
// fire, a vehicle's shot): a client's camera is never further from its avatar than this.
#pragma once

#include <cmath>

#include "platform/base/math.h"

inline constexpr float kRemotePointReach = 10.0f;

// A point a client names must be a real one before any reach is measured.
inline bool FinitePoint(platform::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
