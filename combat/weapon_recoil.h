// How one shot kicks the hands: pitch, yaw and roll ranges in degrees, the backward kick, and the
// rates (per second) at which the hands snap to the kick and return from it.
#pragma once

struct WeaponRecoil {
  float X = 0;
  float Y = 0;
  float Z = 0;
  float PosZ = 0;
  float Snap = 0;
  float ReturnSpeed = 0;
};
