/*
 * Tells the type registry the names of these components, of one record and one enum, together with
 * the fields it should know for them, and tells the method registry which methods can be called by
 * name. The two halves have different lifetimes: the types go into whatever registry the caller
 * passes, on each call, while the methods go into one registry shared by the process and are added
 * during the first call. A new component needs an entry here, and a method called by name needs
 * one in the second half.
 */
#include "core/core_types.h"

#include "core/camera_facer.h"
#include "core/chat.h"
#include "core/debug_camera.h"
#include "core/fixed_joystick.h"
#include "core/fixed_touch_field.h"
#include "core/grid_group_scaler.h"
#include "core/hand_sway.h"
#include "core/hands_viewmodel.h"
#include "core/human_ragdoll.h"
#include "core/joystick.h"
#include "core/language_manager.h"
#include "core/localized_text.h"
#include "core/network_player.h"
#include "core/network_transform_addition.h"
#include "core/networking.h"
#include "core/object_grabbing.h"
#include "core/pause_menu.h"
#include "core/platform_ui_button.h"
#include "core/platform_ui_scaler.h"
#include "core/platform_ui_toggler.h"
#include "core/player_camera_control.h"
#include "core/player_controller.h"
#include "core/player_statistic.h"
#include "core/settings_manager.h"
#include "core/statistics_tab.h"
#include "core/touch_field_passtrough.h"
#include "core/ui_buttons.h"
#include "core/ui_fade_out.h"
#include "core/ui_setting_instance.h"
#include "core/volume_slider.h"
#include "core/player_name_field.h"
#include "core/vr_manager.h"
#include "platform/object/method_registry.h"
#include "platform/object/type_registry.h"
#include "platform/render/render_codecs.h"

void RegisterCoreTypes(platform::TypeRegistry& registry) {
  registry.Component<LanguageManager>("LanguageManager");
  // The macro form lists the fields to register along with the type; the plain form above
  // registers a type by name with no fields. A field left out of a list stays unknown to the
  // registry, although the code can still use it.
  RUBBLE_COMPONENT(registry, LocalizedText, DesktopText);
  registry.Component<Networking>("Networking");
  // A record and not a component: it is the plain row type held in NetworkPlayer's `weapons` list,
  // registered just below.
  RUBBLE_RECORD(registry, NetPlayerWeapon, WeaponName, WeaponInHands, HoldTypeAnimId, MuzzleFlash);
  RUBBLE_COMPONENT(registry, NetworkPlayer, weapons, Anim, spine, RotationOffset, Flames, MuzzleFlash, Tracer, Blood,
                   NicknamePlate, DamageSound, God, flashlight, localAnim, accelLerp, speedModifier);
  // Field names are case-sensitive: `Content` is the container that holds the lines, while
  // `content` is the image behind the box. Mixing them up would connect the wrong object.
  RUBBLE_COMPONENT(registry, Chat, Content, text, MessagesGoUp, MessagesDisappear, ChatOpened, ChatField, SendButton,
                   content, ActiveColor, HiddenColor, Background);
  registry.Component<NetworkTransformAddition>("NetworkTransformAddition");
  // The names are given without values, so their order has to match the order of the enum's own
  // members. Joystick's `axisOptions` below uses this enum.
  registry.Enum<AxisOptions>({"Both", "Horizontal", "Vertical"});
  RUBBLE_COMPONENT(registry, Joystick, handleRange, deadZone, axisOptions, snapX, snapY, background, handle);
  // Adds no fields of its own; naming Joystick as the base links it to the fields registered
  // there.
  registry.Component<FixedJoystick>("FixedJoystick").Base<Joystick>();
  RUBBLE_COMPONENT(registry, FixedTouchField, debugPointer, DebugText);
  RUBBLE_COMPONENT(registry, TouchFieldPasstrough, touchfield);
  RUBBLE_COMPONENT(registry, PlayerController, WalkingSpeed, RunningSpeed, JumpForce, PlayerCollider, HandParent,
                   DeathCam, FootstepInterval, GrassSteps, FloorSteps, HeadShotSound, Flaslight);
  registry.Component<ObjectGrabbing>("ObjectGrabbing");
  RUBBLE_COMPONENT(registry, PlayerCameraControl, sensitivity, RecoilReturnSpeed, RecoilSnap, MobileAimAssistMultiplier,
                   AimAssistRadius, AimAssistDeathZoneRadius, AimAssistSpeed, AimAssistRange, ZSnap);
  RUBBLE_COMPONENT(registry, HandSway, lerp, limit);
  registry.Component<HandsViewmodel>("HandsViewmodel");
  RUBBLE_COMPONENT(registry, HumanRagdoll, HeadCollider, BloodStream, Transparent, LeftHandId, RightHandId,
                   RightHandBone, LeftHandBone, RightHand, LeftHand, Renderer, HeadParts, HitSound, HitSoundDelay,
                   Static, HeadWear);
  RUBBLE_COMPONENT(registry, SettingsManager, ColorAdjPp, BloomPp, SettingsParent, sun);
  RUBBLE_COMPONENT(registry, UiSettingInstance, OptionName, Checkbox, OptionList, SelectedOptionLabel, Tick);
  registry.Component<VolumeSlider>("VolumeSlider");
  RUBBLE_COMPONENT(registry, PlayerNameField, field, ErrorMsg);
  RUBBLE_COMPONENT(registry, PauseMenu, restartButton, saveButton);
  RUBBLE_COMPONENT(registry, StatisticsTab, playerList);
  RUBBLE_COMPONENT(registry, PlayerStatistic, Name, Kills, Deaths, KickButton, OnwerImg);
  RUBBLE_COMPONENT(registry, UiFadeOut, TimeUntilFadeout, LerpTime);
  // CameraFacer keeps no state, so its name is all there is to register.
  registry.Component<CameraFacer>("CameraFacer");
  registry.Component<DebugCamera>("DebugCamera");
  RUBBLE_COMPONENT(registry, VrManager, Rig, MainCamera, canvases, VrCanvasPos);
  RUBBLE_COMPONENT(registry, PlatformUiButton, ForceExactPos, Move, setAnchor, anchorMin, anchorMax);
  RUBBLE_COMPONENT(registry, PlatformUiScaler, Scale);
  RUBBLE_COMPONENT(registry, PlatformUiToggler, Desktop, State);
  RUBBLE_COMPONENT(registry, GridGroupScaler, PcScale);
  // No semicolon ends this macro: RUBBLE_FIELDS_ below continues the same registration, so the
  // long field list is split in two but belongs to one component.
  RUBBLE_COMPONENT(registry, UiButtons, LeftShootButton, RightShootButton, ResupplyButton, ShopButton,
                   FlashlightButton, weaponsUi, crosshair, AmmunitionHud, JumpButton, WeaponsList, HitMarker, CarUi,
                   InteractButton, PickupButton, ammotext, fpsCounter, memDisplay, SpawnMenuButton,
                   BuildingMenuButton, ChatButton, BloodScreen, HealthFill, SiegeText, PlayerInterface, CurrencyText,
                   HealButton, SiegeLossScreen, SiegeLossReason, SiegeLossWave, SiegeRespawnMessage)
      RUBBLE_FIELDS_(UiButtons, BuildingButtons, DeathMatchWeaponSelection, DestroyButton, PaintButton,
                     VehicleCrosshair, VehicleHealth, Notification, ThrowButton, PcHintText);
  // Each method is added once per process, however often the types are registered.
  static const bool methodsAdded = [] {
    // This runs inside the initialiser of a function-local static, so the first call executes it
    // and later calls skip it, even when they pass another type registry.
    auto& methods = platform::MethodRegistry::Instance();
    // The key is the bare method name, and the member pointer supplies the class. Renaming a
    // method in C++ leaves its key unchanged, so whatever refers to it by name keeps working;
    // changing the string does not.
    methods.Add("OnHit", &HandsViewmodel::OnHit);
    methods.Add("PlayTimedReloadSound", &HandsViewmodel::PlayTimedReloadSound);
    methods.Add("PlayShellSound", &HandsViewmodel::PlayShellSound);
    // Both chat methods take no arguments and return nothing, so a name alone is enough to call
    // them.
    methods.Add("SendChatMessage", &Chat::SendChatMessage);
    methods.Add("ToggleChat", &Chat::ToggleChat);
    methods.Add("ResumeOrPauseButton", &PauseMenu::ResumeOrPauseButton);
    methods.Add("SaveMap", &PauseMenu::SaveMap);
    methods.Add("SettingsButton", &PauseMenu::SettingsButton);
    methods.Add("RestartButton", &PauseMenu::RestartButton);
    methods.Add("QuitButton", &PauseMenu::QuitButton);
    methods.Add("Show", &StatisticsTab::Show);
    methods.Add("Hide", &StatisticsTab::Hide);
    methods.Add("Kick", &PlayerStatistic::Kick);
    // These two classes add their own handlers. The calls sit inside the guarded block so that
    // registering the types again does not repeat them.
    UiButtons::RegisterHandlers();
    SettingsManager::RegisterHandlers();
    // The value has no meaning; it gives the static something to hold, and the cast below keeps
    // the variable from being reported as unused.
    return true;
  }();
  (void)methodsAdded;
}
