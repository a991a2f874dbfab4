// One structure damage point as it travels between peers: 21 bytes, little-endian, in field order.
#pragma once

#include "platform/base/math.h"
#include "platform/net/byte_reader.h"
#include "platform/net/byte_writer.h"

// Carries a damage point, its two sizes and a flag through a byte stream: NetWrite on the sender
// and NetRead on the receiver must handle the same fields in the same order.
struct NetRayHit {
  NetRayHit() = default;
  NetRayHit(platform::Vector3 hitPoint, float voxel, float radius, bool flamableOnly)
      : point(hitPoint), voxelSize(voxel), damageRadius(radius), onlyflamable(flamableOnly) {}

  platform::Vector3 point{0};
  float voxelSize = 0;
  float damageRadius = 0;
  bool onlyflamable = false;

  // Three floats, two floats and a bool: 12 + 4 + 4 + 1 bytes.
  void NetWrite(platform::ByteWriter& w) const {
    w.WriteVector3(point);
    w.WriteF32(voxelSize);
    w.WriteF32(damageRadius);
    w.WriteBool(onlyflamable);
  }
  // Stops at the first field that fails; fields read before it keep their new values, so use the
  // object only after true.
  bool NetRead(platform::ByteReader& r) {
    return r.ReadVector3(point) && r.ReadF32(voxelSize) && r.ReadF32(damageRadius) && r.ReadBool(onlyflamable);
  }
};
