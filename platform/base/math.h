// The game's vector types and the conventions of its space: Y up, +Z forward, +X right (left-handed),
// metres, Euler angles in degrees applied Z, then X, then Y and read back in 0..360.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

namespace axis {
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
}  // namespace axis

inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

// Rotation of `degrees` about `axis`, clockwise when looking along the axis (the left-handed sense).
Quaternion AngleAxis(float degrees, Vector3 axisDirection);
// Applies Z, then X, then Y, as the content's rotations are written.
Quaternion Euler(Vector3 degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// Angles in 0..360 that Euler() turns back into the same rotation.
Vector3 EulerAngles(Quaternion q);
// The rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(Vector3 forward, Vector3 up = axis::Up);
Quaternion FromToRotation(Vector3 from, Vector3 to);
Quaternion Slerp(Quaternion a, Quaternion b, float t);
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
// A straight interpolation of the two rotations along the shorter way, normalised; t is clamped to 0..1.
Quaternion Lerp(Quaternion a, Quaternion b, float t);
float Angle(Quaternion a, Quaternion b);
// The unsigned angle between two directions in degrees.
float Angle(Vector3 a, Vector3 b);
float SignedAngle(Vector3 from, Vector3 to, Vector3 axisDirection);

Vector3 Normalized(Vector3 v);  // zero stays zero
float Magnitude(Vector3 v);
float SqrMagnitude(Vector3 v);
float Distance(Vector3 a, Vector3 b);
Vector3 ClampMagnitude(Vector3 v, float maxLength);
Vector3 ProjectOnPlane(Vector3 v, Vector3 normal);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
Vector3 Lerp(Vector3 a, Vector3 b, float t);
// Turns `current` toward `target` by at most `maxRadians` and changes its length by at most
// `maxLengthDelta`; it reaches `target` when both are within reach.
Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxLengthDelta);

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
// Shortest difference between two angles in degrees, in -180..180.
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
bool Approximately(float a, float b);

Color LerpColor(Color a, Color b, float t);

}  // namespace platform
