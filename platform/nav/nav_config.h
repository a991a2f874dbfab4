// The one navigation mesh layout and agent type every world uses.
#pragma once

namespace platform::nav_config {

inline constexpr float kCellSize = 0.17f;
inline constexpr float kCellHeight = 0.1f;
inline constexpr int kTileCells = 48;
inline constexpr float kTileSize = kCellSize * kTileCells;

inline constexpr float kAgentRadius = 0.4f;
inline constexpr float kAgentHeight = 1.8f;
inline constexpr float kAgentClimb = 0.4f;
inline constexpr float kAgentSlopeDegrees = 45.0f;

// Points snap to a polygon within these half extents (2 m across, 4 m up or down).
inline constexpr float kSnapAcross = 2.0f;
inline constexpr float kSnapUpDown = 4.0f;

// Large enough that a reachable point on a level of a few hundred metres never comes back partial.
inline constexpr int kQueryNodes = 8192;
inline constexpr int kMaxPathPolys = 1024;

// Detour's tile cache takes at most this many obstacle requests between two updates.
inline constexpr int kCacheRequestsPerUpdate = 64;

}  // namespace platform::nav_config
