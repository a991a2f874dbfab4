/*
 * Implements the rotation, vector and scalar helpers on top of GLM. The functions are pure and
 * share no state. Degenerate input is mostly answered with a neutral result, such as the identity
 * rotation or a zero angle, instead of NaN. Normalized carries much of this: it returns exactly
 * zero for very short vectors, and the rotation builders test for that zero before going on.
 */
#include "platform/base/math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

Quaternion AngleAxis(float degrees, Vector3 axisDirection) {
  Vector3 n = Normalized(axisDirection);
  if (SqrMagnitude(n) == 0) return Identity();
  return glm::angleAxis(degrees * kDegToRad, n);
}

Quaternion Euler(Vector3 d) {
  // The rightmost quaternion acts on a vector first, hence Z is written last.
  return AngleAxis(d.y, axis::Up) * AngleAxis(d.x, axis::Right) * AngleAxis(d.z, axis::Forward);
}

namespace {
float Wrap360(float a) {
  // fmod keeps the sign of its input, so -10 stays -10 here and becomes 350 on the next line.
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which must read as 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vector3 EulerAngles(Quaternion q) {
  // R = Ry * Rx * Rz; read the matrix back for that order.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  float sinX = -m[2][1];
  // Rounding can push the sine slightly past 1, where asin returns NaN.
  sinX = Clamp(sinX, -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y, z;
  if (std::abs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking almost straight up or down, yaw and roll turn about the same line and cannot be told
    // apart, so roll is set to 0 and yaw carries the whole turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = Normalized(forward);
  if (SqrMagnitude(f) == 0) return Identity();
  Vector3 r = glm::cross(up, f);
  // When up is zero or parallel to forward, the cross product gives no right vector, so another
  // reference axis not parallel to forward takes its place.
  if (SqrMagnitude(r) < 1e-12f) r = glm::cross(std::abs(f.y) < 0.99f ? axis::Up : axis::Forward, f);
  r = Normalized(r);
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = Normalized(from), b = Normalized(to);
  if (SqrMagnitude(a) == 0 || SqrMagnitude(b) == 0) return Identity();
  float d = glm::dot(a, b);
  if (d > 0.999999f) return Identity();
  // Opposite directions have no unique turning axis and a zero cross product; half a turn about
  // any perpendicular axis will do.
  if (d < -0.999999f) {
    Vector3 ortho = std::abs(a.x) < 0.9f ? glm::cross(a, axis::Right) : glm::cross(a, axis::Up);
    return glm::angleAxis(3.14159265f, Normalized(ortho));
  }
  Vector3 c = glm::cross(a, b);
  // Normalising (1 + dot, cross) yields the half-angle quaternion without trigonometry: at 90
  // degrees both parts have length 1 and become 0.7071, the cosine and sine of 45 degrees.
  return glm::normalize(Quaternion(1 + d, c.x, c.y, c.z));
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quaternion Lerp(Quaternion a, Quaternion b, float t) {
  const float k = Clamp01(t);
  // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(Quaternion(a.w + (b.w - a.w) * k, a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k,
                                   a.z + (b.z - a.z) * k));
}

float Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, and the cap at 1 keeps rounding from making acos
  // return NaN.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle <= 1e-4f) return to;
  // The limit becomes a fraction of the whole turn: 30 of 90 degrees gives t = 1/3. The early
  // return above keeps the divisor away from zero.
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(Vector3 a, Vector3 b) {
  float denom = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
  if (denom < 1e-15f) return 0;
  return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRadToDeg;
}

float SignedAngle(Vector3 from, Vector3 to, Vector3 axisDirection) {
  float angle = Angle(from, to);
  return glm::dot(axisDirection, glm::cross(from, to)) < 0 ? -angle : angle;
}

Vector3 Normalized(Vector3 v) {
  float m = Magnitude(v);
  return m > 1e-5f ? v / m : Vector3(0);
}
float Magnitude(Vector3 v) { return std::sqrt(glm::dot(v, v)); }
float SqrMagnitude(Vector3 v) { return glm::dot(v, v); }
float Distance(Vector3 a, Vector3 b) { return Magnitude(a - b); }

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
  float m = Magnitude(v);
  return m > maxLength && m > 0 ? v * (maxLength / m) : v;
}

Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) {
  float sq = SqrMagnitude(normal);
  if (sq < 1e-15f) return v;
  return v - normal * (glm::dot(v, normal) / sq);
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  Vector3 d = target - current;
  float m = Magnitude(d);
  // With a negative maxDelta the first test fails even at the target, so m == 0 is what prevents a
  // division by zero there.
  if (m <= maxDelta || m == 0) return target;
  return current + d / m * maxDelta;
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Clamp01(t); }

Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxLengthDelta) {
  const float currentLength = Magnitude(current);
  const float targetLength = Magnitude(target);
  // A near-zero vector has no direction to turn from or to, so the move is made in a straight
  // line.
  if (currentLength < 1e-6f || targetLength < 1e-6f) return MoveTowards(current, target, maxLengthDelta);
  const Vector3 from = current / currentLength;
  const Vector3 to = target / targetLength;
  const float angle = std::acos(Clamp(glm::dot(from, to), -1.0f, 1.0f));
  const float length = MoveTowards(currentLength, targetLength, maxLengthDelta);
  if (angle <= maxRadians) return to * length;
  Vector3 axisDirection = glm::cross(from, to);
  // Only nearly parallel or opposite vectors get here without a usable axis; any perpendicular one
  // serves for the turn.
  if (SqrMagnitude(axisDirection) < 1e-12f) {
    axisDirection = glm::cross(from, std::abs(from.y) < 0.99f ? axis::Up : axis::Right);
  }
  const Quaternion turn = glm::angleAxis(maxRadians, glm::normalize(axisDirection));
  return glm::normalize(turn * from) * length;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// floor rounds down for negatives too, so Repeat(-30, 360) gives 330; the clamp absorbs rounding
// at the ends.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float DeltaAngle(float current, float target) {
  // From 350 to 10 the raw -340 wraps to 20; from 10 to 350 it is 340, which becomes -20 below.
  float d = Repeat(target - current, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.0001 at 100, but never drops below
  // 0.000008, so values near zero can still match.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8);
}

Color LerpColor(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace platform
