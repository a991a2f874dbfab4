/*
 * Each frame turns the object upright by the shortest rotation, then replaces its heading with its
 * negated local yaw.
 */
#include "combat/transform_up_stabilizer.h"

#include "platform/object/transform.h"

void TransformUpStabilizer::Update() {
  platform::Transform& t = transform();
  t.SetRotation(platform::FromToRotation(t.Up(), platform::axis::Up) * t.Rotation());
  const platform::Vector3 world = t.EulerAngles();
  t.SetEulerAngles({world.x, -t.LocalEulerAngles().y, world.z});
}
