// The HUD's vehicle crosshair, shared by the guns of tanks and helicopters: the rocket count (one
// loaded, the rest in reserve), the reload fill, and its place where the gun points.
#pragma once

#include "platform/object/transform.h"
#include "platform/render/camera.h"

namespace VehicleSight {

// "1/" with a rocket loaded, else "0/", then the reserve kept within 0..100.
void ShowRockets(int ammunition);
// One frame of the fire button and the reload on the driver's device: true when the gun fires now
// (the reload then starts); while it runs, the fill and the whole count show instead.
bool Trigger(float& reloadElapsed, float reloadDuration, int ammunition);
// Puts the crosshair where a ray of `range` metres along the muzzle meets something, as `camera` sees it.
void Place(const platform::Transform& muzzle, float range, const platform::Camera* camera);

}  // namespace VehicleSight
