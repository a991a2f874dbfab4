/*
 * Turns presses on the HUD's buttons into calls on the game's shared objects, and decides which
 * controls show for the mode and for being on foot or in a vehicle. Awake publishes `instance`,
 * and Start reads the current mode, which therefore has to be set before it runs. Handlers either
 * forward a press at once or set a flag for others to read, such as Interacted and the pedal
 * flags. Update ramps the held pedals into axes and counts a notice down. OnEnterVehicle and
 * OnExitVehicle work as a pair, so a control added to one list has to be weighed for the other.
 */
#include "core/ui_buttons.h"

#include "ads/ad.h"
#include "combat/helicopter.h"
#include "combat/player_inventory.h"
#include "combat/vehicle.h"
#include "combat/vehicle_ui.h"
#include "combat/weapon_controller.h"
#include "core/language_manager.h"
#include "core/networking.h"
#include "core/pause_menu.h"
#include "core/pedal_ramp.h"
#include "core/player_controller.h"
#include "core/settings_manager.h"
#include "modes/deathmatch_manager.h"
#include "modes/gamemode_manager.h"
#include "modes/siege_manager.h"
#include "modes/siege_shop.h"
#include "modes/spawn_menu.h"
#include "platform/app/system_info.h"
#include "platform/base/log.h"
#include "platform/object/method_registry.h"
#include "platform/time/clock.h"
#include "world/build_menu.h"

namespace {

using Gamemode = GamemodeManager::Gamemode;

// The object a text or image stands on; none when the reference is none.
template <class T>
platform::Ref<platform::GameObject> ObjectOf(const platform::Ref<T>& component) {
  T* c = component.Get();
  return c ? &c->gameObject() : nullptr;
}

// The bar is two levels above the fill image. An unset image, or one with fewer than two
// ancestors, gives null, and Start then leaves the bar's visibility alone.
platform::GameObject* HealthBar(const platform::Ref<platform::Image>& fill) {
  platform::Transform* bar = fill ? fill->transform().Parent() : nullptr;
  platform::Transform* whole = bar ? bar->Parent() : nullptr;
  return whole ? &whole->gameObject() : nullptr;
}

// The first text under an object, its label.
platform::Text* Label(const platform::Ref<platform::GameObject>& object) {
  // The label may be wanted while its object is still hidden: EnableInteractButton writes the text
  // before it shows the button.
  return object ? object->GetComponentInChildren<platform::Text>(true) : nullptr;
}

}  // namespace

void UiButtons::ShootDown() {
  // The first Get reaches this peer's reference and the second the object behind it. When there is
  // none, the press does nothing; the other forwarding handlers follow the same pattern.
  if (WeaponController* weapons = WeaponController::instance.Get().Get()) {
    weapons->Shooting = true;
    weapons->shotSemi = true;
  }
}

void UiButtons::ShootUp() {
  if (WeaponController* weapons = WeaponController::instance.Get().Get()) weapons->Shooting = false;
}

void UiButtons::Reload() {
  if (WeaponController* weapons = WeaponController::instance.Get().Get()) weapons->Reload();
}

void UiButtons::ThrowButtonPressed() {
  if (WeaponController* weapons = WeaponController::instance.Get().Get()) weapons->ThrowButtonPressed();
}

void UiButtons::PickupButtonPressed() {
  if (WeaponController* weapons = WeaponController::instance.Get().Get()) weapons->PickupButtonPressed();
}

void UiButtons::SelectNextWeapon() {
  if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get()) inventory->SelectNextWeapon();
}

void UiButtons::SelectPreviousWeapon() {
  if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get()) inventory->SelectPreviousWeapon();
}

void UiButtons::OnResupplyButtonClicked() {
  if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get()) inventory->Resupply();
}

void UiButtons::Jump() {
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->Jump();
}

void UiButtons::ToggleFlashlight() {
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->ToggleFlashlight();
}

// Each press starts its own clearing routine, and none knows of the others: the routine of an
// earlier press can clear the flag that a later press has just set.
void UiButtons::OnInteract() {
  Interacted = true;
  StartCoroutine(ClearInteracted());
}

platform::Routine UiButtons::ClearInteracted() {
  // A press arrives before the frame's physics steps, where the game was written for presses that
  // arrive after them: waiting for this frame's updates first keeps it visible to them.
  co_await platform::NextFrame();
  // The flag thus lasts until the first physics step after the press's own frame. If the next
  // frame takes 0.005 s and runs no step, the flag survives it and falls in the frame after.
  co_await platform::NextPhysicsStep();
  Interacted = false;
}

// The player leaves the vehicle first, then the HUD changes back; the HUD does so even when there
// is no player.
void UiButtons::ExitVehicleButton() {
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->OnExitVehicle();
  OnExitVehicle();
}

// Without a player, or with one on foot, this ends before the request and before the ad, so an ad
// is asked for only along with a resupply request.
void UiButtons::VehicleResupply() {
  PlayerController* player = PlayerController::instance.Get().Get();
  Vehicle* vehicle = player ? player->vehicleIn.Get() : nullptr;
  if (!vehicle) return;
  vehicle->VehicleResupply_ServerRpc();
  Ad::ShowAdWithDelay();
}

// The ad is asked for on each press, whether the toggle then opens the menu, closes it or finds
// none.
void UiButtons::OpenSpawnMenu() {
  Ad::ShowAdWithDelay();
  if (SpawnMenu* menu = SpawnMenu::instance.Get().Get()) menu->ToggleSpawnMenu();
}

void UiButtons::ToggleBuildMenu() {
  if (BuildMenu* menu = BuildMenu::instance.Get().Get()) menu->ToggleMenu();
}

void UiButtons::ToggleMaterialMenu() {
  if (BuildMenu* menu = BuildMenu::instance.Get().Get()) menu->ToggleMaterialMenu();
}

void UiButtons::DestroylookingAt() {
  if (BuildMenu* menu = BuildMenu::instance.Get().Get()) menu->DestroylookingAt();
}

void UiButtons::PaintLookingAt() {
  if (BuildMenu* menu = BuildMenu::instance.Get().Get()) menu->PaintLookingAt();
}

void UiButtons::OpenShop() {
  if (SiegeShop* shop = SiegeShop::Instance.Get().Get()) shop->OpenShopUi();
}

void UiButtons::Heal() {
  if (SiegeManager* siege = SiegeManager::instance.Get().Get()) siege->OnHeal();
}

// The deathmatch manager is looked up on the game mode manager's own object. The loadout is set
// after the respawn call, and the weapon choice is hidden in whatever mode is running.
void UiButtons::OnRespawnButtonClicked() {
  if (PlayerController* player = PlayerController::instance.Get().Get()) player->Respawn();
  if (GamemodeManager::CurrentGamemode.Get() == Gamemode::Deathmatch) {
    GamemodeManager* modes = GamemodeManager::instance.Get().Get();
    if (DeathmatchManager* deathmatch = modes ? modes->GetComponent<DeathmatchManager>() : nullptr) {
      deathmatch->SetLoadout();
    }
  }
  platform::SetActive(DeathMatchWeaponSelection, false);
}

void UiButtons::Pause() {
  if (PauseMenu* menu = PauseMenu::instance.Get().Get()) menu->ResumeOrPauseButton();
}

// The three parts are guarded one by one, so a missing image or effect doesn't stop the rest. A
// fill of 0.25 gives the overlay an alpha of 0.75 and a saturation of 0.25 * 100 - 100 = -75. The
// fill isn't clamped here: callers keep it within 0 to 1.
void UiButtons::UpdateHealth(float fill) {
  if (HealthFill) HealthFill->fillAmount = fill;
  if (BloodScreen) BloodScreen->color = {1, 1, 1, 1 - fill};
  SettingsManager* settings = SettingsManager::instance.Get().Get();
  if (settings && settings->ColorAdjPp) settings->ColorAdjPp->saturation = fill * 100 - 100;
}

void UiButtons::UpdateCurrencyText(std::string_view text) {
  if (CurrencyText) CurrencyText->text = std::string("$").append(text);
}

// The count is read at the moment of the call, so the label follows the medkits only if this is
// called after they change. Without a siege manager the old text stays.
void UiButtons::UpdateHealButton() {
  platform::Text* label = Label(HealButton);
  SiegeManager* siege = SiegeManager::instance.Get().Get();
  if (label && siege) label->text = std::string("x").append(std::to_string(siege->MedKits));
}

// A new notice replaces the text and the remaining time of the one showing; nothing is queued.
// Update does the hiding once the duration has run out.
void UiButtons::Notify(std::string_view text, float duration) {
  if (!Notification) return;
  Notification->text = std::string(text);
  notificationDuration = duration;
  Notification->gameObject().SetActive(true);
}

void UiButtons::SetDeathmatchWeaponSelection(bool toggle) { platform::SetActive(DeathMatchWeaponSelection, toggle); }

bool UiButtons::DeathmatchWeaponSelectionOpened() const {
  return DeathMatchWeaponSelection && DeathMatchWeaponSelection->ActiveSelf();
}

void UiButtons::EnableInteractButton(std::string_view text) {
  if (platform::Text* label = Label(InteractButton)) label->text = LanguageManager::GetLocalizedString(text);
  platform::SetActive(InteractButton, true);
}

void UiButtons::DisableInteractButton() { platform::SetActive(InteractButton, false); }

void UiButtons::OnEnterVehicle(Vehicle& vehicle) {
  // A finger lifted from a fire button while it is hidden never reaches it: let go of the trigger now,
  // or the weapon would fire on by itself once the player is back on foot.
  ShootUp();
  // Two of these, the resupply and interact buttons, are not brought back by OnExitVehicle; they
  // stay hidden until something else shows them.
  for (const Object& control : {ObjectOf(crosshair), LeftShootButton, RightShootButton, AmmunitionHud, JumpButton,
                                WeaponsList, SpawnMenuButton, ResupplyButton, InteractButton, FlashlightButton}) {
    platform::SetActive(control, false);
  }
  if (SpawnMenu* menu = SpawnMenu::instance.Get().Get()) menu->CloseSpawnMenu();
  if (CarUi) {
    // The panel's buttons are set for this vehicle before the panel appears, so it doesn't show
    // with the controls of the previous ride.
    if (VehicleUi* panel = CarUi->GetComponent<VehicleUi>()) panel->UpdateButtons(vehicle);
    CarUi->SetActive(true);
  }
  ShowHint(vehicle.GetComponent<Helicopter>() ? "[W][A][S][D]Tilt  [CTRL]Descend  [SPACE]Ascend  [LMB]Shoot"
                                              : "[W][A][S][D]Move  [LMB]Shoot");
}

void UiButtons::OnExitVehicle() {
  for (const Object& control :
       {ObjectOf(crosshair), RightShootButton, FlashlightButton, AmmunitionHud, JumpButton, WeaponsList}) {
    platform::SetActive(control, true);
  }
  ShowSpawnMenuButtonByMode();
  // The setting is read at the exit, so a change made during the ride takes effect here.
  platform::SetActive(LeftShootButton, SettingsManager::LeftShootButtonEnabled);
  // A pedal held while its panel hides never sees its release: every pedal lets go here, so the next
  // vehicle starts neither braked nor turning.
  VehicleShootButtonDown = false;
  // Only the held flags are dropped. Update then ramps both axes back to zero over the next
  // frames, whereas the brake has no ramp and is zeroed directly.
  Accelerating = false;
  Deaccelerating = false;
  SideAccelerating = false;
  SideDeaccelerating = false;
  CarBrakes = 0;
  platform::SetActive(CarUi, false);
  ShowHint("[Q]Spawn menu  [F]Flashlight");
}

void UiButtons::ToggleDestroyButton(bool state) { platform::SetActive(DestroyButton, state); }

void UiButtons::TogglePaintButton(bool state) { platform::SetActive(PaintButton, state); }

// A scene without a siege shop has no panel to block the player, so walking is allowed there.
bool UiButtons::CanWalk() {
  SiegeShop* shop = SiegeShop::Instance.Get().Get();
  return !(shop && shop->IsOpened());
}

void UiButtons::Awake() {
  platform::SetActive(ChatButton, !Networking::RunningSingleplayer);
  platform::Log::Info(std::string("running singleplayer ") + (Networking::RunningSingleplayer ? "True" : "False"));
  platform::SetActive(ResupplyButton, false);
  platform::SetActive(ThrowButton, false);
  instance = this;
  // Hands the inventory its ammunition text, provided the inventory has already published its own
  // instance by now.
  if (PlayerInventory* inventory = PlayerInventory::instance.Get().Get()) inventory->AmmoText = ammotext;
}

void UiButtons::Start() {
  const Gamemode mode = GamemodeManager::CurrentGamemode;
  platform::SetActive(ObjectOf(fpsCounter), SettingsManager::EnableFrameCounter);
  for (const Object& siegeOnly : {ObjectOf(SiegeText), ObjectOf(CurrencyText), HealButton}) {
    platform::SetActive(siegeOnly, mode == Gamemode::Siege);
  }
  // Building is the one mode without a health bar. The whole bar is hidden, frame included, and
  // not just the fill image.
  if (platform::GameObject* bar = HealthBar(HealthFill)) bar->SetActive(mode != Gamemode::Building);
  ShowSpawnMenuButtonByMode();
  platform::SetActive(BuildingMenuButton, mode == Gamemode::Building);
  platform::SetActive(BuildingButtons, mode == Gamemode::Building);
}

// Start and OnExitVehicle share this rule, so a ride in another mode can't make the button appear.
void UiButtons::ShowSpawnMenuButtonByMode() {
  platform::SetActive(SpawnMenuButton, GamemodeManager::CurrentGamemode.Get() == Gamemode::Demolition);
}

void UiButtons::Update() {
  const float dt = platform::Time::DeltaTime();
  // NoticeRunOut stands first in the condition so that the time counts down in each frame, even
  // when there is no notice text to hide.
  if (NoticeRunOut(notificationDuration, dt) && Notification && Notification->gameObject().ActiveSelf()) {
    Notification->gameObject().SetActive(false);
  }
  // Each axis takes both of its pedals' flags at once. A pedal held for ten frames of 0.02 s
  // brings its axis to 0.6.
  Acceleration = RampPedal(Acceleration, Accelerating, Deaccelerating, dt);
  SideAcceleration = RampPedal(SideAcceleration, SideAccelerating, SideDeaccelerating, dt);
  if (SettingsManager::EnableFrameCounter) UpdateFrameRate(dt);
}

void UiButtons::UpdateFrameRate(float dt) {
  // The window is stepped before the text is checked, so measuring doesn't depend on there being a
  // text to write to.
  frameRate.Step(dt);
  if (!fpsCounter) return;
  fpsCounter->text = FrameRateText(frameRate.m_lastFramerate);
  // A rate for which no colour is returned keeps the colour already on the text.
  if (auto colour = FrameRateColor(frameRate.m_lastFramerate)) fpsCounter->color = *colour;
}

void UiButtons::FixedUpdate() {
  if (!platform::SystemInfo::IsDevelopmentBuild() || !SettingsManager::EnableMemoryDisplay || !memDisplay) return;
  memDisplay->text = MemoryText(platform::SystemInfo::AllocatedBytes());
}

// The English line itself is the key for the translation, so changing its wording here also
// changes the key that is looked up.
void UiButtons::ShowHint(std::string_view text) {
  if (PcHintText) PcHintText->text = LanguageManager::GetLocalizedString(text);
}

// Content names its calls by these strings, so they are a contract with the authored HUD: renaming
// one, or leaving out a new handler, breaks the buttons that call it without any compile error.
// The HudContent test checks the names used in the template.
void UiButtons::RegisterHandlers() {
  auto& r = platform::MethodRegistry::Instance();
  r.Add("ShootDown", &UiButtons::ShootDown);
  r.Add("ShootUp", &UiButtons::ShootUp);
  r.Add("Reload", &UiButtons::Reload);
  r.Add("ThrowButtonPressed", &UiButtons::ThrowButtonPressed);
  r.Add("PickupButtonPressed", &UiButtons::PickupButtonPressed);
  r.Add("SelectNextWeapon", &UiButtons::SelectNextWeapon);
  r.Add("SelectPreviousWeapon", &UiButtons::SelectPreviousWeapon);
  r.Add("OnResupplyButtonClicked", &UiButtons::OnResupplyButtonClicked);
  r.Add("Jump", &UiButtons::Jump);
  r.Add("ToggleFlashlight", &UiButtons::ToggleFlashlight);
  r.Add("OnInteract", &UiButtons::OnInteract);
  r.Add("ExitVehicleButton", &UiButtons::ExitVehicleButton);
  r.Add("VehicleResupply", &UiButtons::VehicleResupply);
  r.Add("VehicleShootDown", &UiButtons::VehicleShootDown);
  r.Add("VehicleShootUp", &UiButtons::VehicleShootUp);
  r.Add("CarAccelerateDown", &UiButtons::CarAccelerateDown);
  r.Add("CarAccelerateUp", &UiButtons::CarAccelerateUp);
  r.Add("CarDecelerateDown", &UiButtons::CarDecelerateDown);
  r.Add("CarDecelerateUp", &UiButtons::CarDecelerateUp);
  r.Add("CarAccelerateSideDown", &UiButtons::CarAccelerateSideDown);
  r.Add("CarAccelerateSideUp", &UiButtons::CarAccelerateSideUp);
  r.Add("CarDeaccelerateSideDown", &UiButtons::CarDeaccelerateSideDown);
  r.Add("CarDeaccelerateSideUp", &UiButtons::CarDeaccelerateSideUp);
  r.Add("CarBrakeDown", &UiButtons::CarBrakeDown);
  r.Add("CarBrakeUp", &UiButtons::CarBrakeUp);
  r.Add("OpenSpawnMenu", &UiButtons::OpenSpawnMenu);
  r.Add("ToggleBuildMenu", &UiButtons::ToggleBuildMenu);
  r.Add("ToggleMaterialMenu", &UiButtons::ToggleMaterialMenu);
  r.Add("DestroylookingAt", &UiButtons::DestroylookingAt);
  r.Add("PaintLookingAt", &UiButtons::PaintLookingAt);
  r.Add("OpenShop", &UiButtons::OpenShop);
  r.Add("Heal", &UiButtons::Heal);
  r.Add("OnRespawnButtonClicked", &UiButtons::OnRespawnButtonClicked);
  r.Add("Pause", &UiButtons::Pause);
}

// Closing one panel must not lock the cursor while the weapon choice still needs it. With no HUD
// there is no such choice, and the cursor is locked.
void UiButtons::FreeCursor(bool free) {
  if (free) {
    UnlockAndShowCursor();
  } else if (UiButtons* hud = instance.Get().Get(); !(hud && hud->DeathmatchWeaponSelectionOpened())) {
    LockAndHideCursor();
  }
}
