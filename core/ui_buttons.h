// The heads-up display of a game scene: a behaviour on the HUD canvas that holds its controls and
// read-outs, receives the on-screen buttons' presses and passes them on, shows the controls of the mode
// and of the situation (on foot, driving, dead), ramps the virtual pedals and draws the frame-rate and
// memory read-outs. Other code reaches it through `instance`.
#pragma once

#include <string>
#include <string_view>

#include "core/hud_readouts.h"
#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/time/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class Vehicle;

class UiButtons : public platform::Behaviour {
 public:
  using Object = platform::Ref<platform::GameObject>;
  using TextRef = platform::Ref<platform::Text>;
  using ImageRef = platform::Ref<platform::Image>;

  static inline platform::PeerLocal<platform::Ref<UiButtons>> instance;

  Object LeftShootButton;
  Object RightShootButton;
  Object ResupplyButton;
  Object ShopButton;
  Object FlashlightButton;
  // The weapon slot entries' parent; the inventory takes it.
  platform::Ref<platform::Transform> weaponsUi;
  ImageRef crosshair;
  Object AmmunitionHud;
  Object JumpButton;
  Object WeaponsList;
  Object HitMarker;
  // The vehicle panel, with its `VehicleUi`.
  Object CarUi;
  // Its child text is the label.
  Object InteractButton;
  Object PickupButton;
  TextRef ammotext;
  TextRef fpsCounter;
  TextRef memDisplay;
  Object SpawnMenuButton;
  Object BuildingMenuButton;
  Object ChatButton;
  ImageRef BloodScreen;
  // Its parent's parent is the whole health bar.
  ImageRef HealthFill;
  TextRef SiegeText;
  // Hidden while the local player is dead.
  Object PlayerInterface;
  TextRef CurrencyText;
  // Its child text shows the medkit count.
  Object HealButton;
  Object SiegeLossScreen;
  TextRef SiegeLossReason;
  TextRef SiegeLossWave;
  TextRef SiegeRespawnMessage;
  Object BuildingButtons;
  Object DeathMatchWeaponSelection;
  Object DestroyButton;
  Object PaintButton;
  // Carries an image and a text among its children, which the tank and the helicopter write.
  Object VehicleCrosshair;
  ImageRef VehicleHealth;
  TextRef Notification;
  float notificationDuration = 0;
  Object ThrowButton;
  // The desktop key hint line; optional.
  TextRef PcHintText;

  FrameRateWindow frameRate;
  // Set by the interact button until the next physics step.
  bool Interacted = false;
  // The vehicle pedals: the brake (0 or 1), and two axes in −1..1 ramped by their held pedals.
  float CarBrakes = 0;
  float Acceleration = 0;
  bool Accelerating = false;
  bool Deaccelerating = false;
  float SideAcceleration = 0;
  bool SideAccelerating = false;
  bool SideDeaccelerating = false;
  bool VehicleShootButtonDown = false;

  // Button handlers, bound to the HUD's controls in content.
  void ShootDown();
  void ShootUp();
  void Reload();
  void ThrowButtonPressed();
  void PickupButtonPressed();
  void SelectNextWeapon();
  void SelectPreviousWeapon();
  void OnResupplyButtonClicked();
  void Jump();
  void ToggleFlashlight();
  void OnInteract();
  void ExitVehicleButton();
  void VehicleResupply();
  void VehicleShootDown() { VehicleShootButtonDown = true; }
  void VehicleShootUp() { VehicleShootButtonDown = false; }
  void CarAccelerateDown() { Accelerating = true; }
  void CarAccelerateUp() { Accelerating = false; }
  void CarDecelerateDown() { Deaccelerating = true; }
  void CarDecelerateUp() { Deaccelerating = false; }
  void CarAccelerateSideDown() { SideAccelerating = true; }
  void CarAccelerateSideUp() { SideAccelerating = false; }
  void CarDeaccelerateSideDown() { SideDeaccelerating = true; }
  void CarDeaccelerateSideUp() { SideDeaccelerating = false; }
  void CarBrakeDown() { CarBrakes = 1; }
  void CarBrakeUp() { CarBrakes = 0; }
  void OpenSpawnMenu();
  void ToggleBuildMenu();
  void ToggleMaterialMenu();
  // The destroy and paint buttons act on the block under the aim.
  void DestroylookingAt();
  void PaintLookingAt();
  void OpenShop();
  void Heal();
  void OnRespawnButtonClicked();
  void Pause();

  // Fill 0..1: the bar, the blood overlay that fades in as health drops, and the colours, which lose
  // all saturation at none.
  void UpdateHealth(float fill);
  void UpdateCurrencyText(std::string_view text);
  void UpdateHealButton();
  void Notify(std::string_view text, float duration);
  void SetDeathmatchWeaponSelection(bool toggle);
  bool DeathmatchWeaponSelectionOpened() const;
  // Shows the interact button labelled with the translation of `text`.
  void EnableInteractButton(std::string_view text);
  void DisableInteractButton();
  void OnEnterVehicle(Vehicle& vehicle);
  void OnExitVehicle();
  void ToggleDestroyButton(bool state);
  void TogglePaintButton(bool state);
  // False while the siege shop's panel is open.
  static bool CanWalk();
  static bool CanShootAndLook() { return true; }
  // Cursor hooks for a desktop build; the touch HUD has no cursor to manage.
  static void UnlockAndShowCursor() {}
  static void LockAndHideCursor() {}
  // For a panel opening (free) or closing: the cursor stays free while the deathmatch weapon choice is open.
  static void FreeCursor(bool free);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // Registers the button handlers by name, for the calls written in content.
  static void RegisterHandlers();

 private:
  platform::Routine ClearInteracted();
  void ShowHint(std::string_view text);
  // The spawn-menu button is a Demolition control, also after a vehicle ride.
  void ShowSpawnMenuButtonByMode();
  void UpdateFrameRate(float dt);
};
