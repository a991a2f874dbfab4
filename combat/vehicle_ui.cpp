/*
 * Turns each HUD control on or off by the driven vehicle's flags; the left shoot button also needs
 * the player's setting.
 */
#include "combat/vehicle_ui.h"

#include "combat/vehicle.h"
#include "core/settings_manager.h"

void VehicleUi::UpdateButtons(const Vehicle& vehicle) {
  platform::SetActive(ResupplyButton, vehicle.ResupplyButton);
  platform::SetActive(Crosshair, vehicle.Crosshair);
  platform::SetActive(RotateButtons, vehicle.RotateButtons);
  platform::SetActive(ShootButton, vehicle.ShootButton);
  platform::SetActive(LeftShootButton, vehicle.ShootButton && SettingsManager::LeftShootButtonEnabled);
}
