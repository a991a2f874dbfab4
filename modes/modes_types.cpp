/*
 * Describes the types of the game modes to the type registry, as enums with their value names and
 * as records and components with their listed fields, and adds the methods of the menus and shops
 * to the method registry under string names. The registry passed in is filled on each call, while
 * the methods go into one shared instance on the first call alone. A nested enum is registered
 * ahead of the type that owns it, and a record ahead of the data type or component that holds a
 * list of it.
 */
#include "modes/modes_types.h"

#include "modes/ai_base.h"
#include "modes/ai_target.h"
#include "modes/dead_operator.h"
#include "modes/ai_wall.h"
#include "modes/ai_weapon.h"
#include "modes/ai_weapons.h"
#include "modes/bone_data.h"
#include "modes/deathmatch_manager.h"
#include "modes/deathmatch_weapon_selection.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_setting_button.h"
#include "modes/lobby_settings.h"
#include "modes/siege_manager.h"
#include "modes/shop_item_ui.h"
#include "modes/shop_tab_button.h"
#include "modes/siege_operator_ai.h"
#include "modes/siege_shop.h"
#include "modes/siege_supply.h"
#include "modes/gamemode_object.h"
#include "modes/null_ply.h"
#include "modes/pvp_bot_ai.h"
#include "modes/spawn_menu.h"
#include "modes/spawn_menu_item_button.h"
#include "modes/spawn_menu_switch.h"
#include "modes/weapon_selection_ui.h"
#include "platform/object/method_registry.h"
#include "platform/object/type_registry.h"

void RegisterModesTypes(platform::TypeRegistry& registry) {
  registry.Enum<SpawnMenuItem::SpawnItemType>({"Weapon", "Npc", "Prop", "Vehicle"});
  RUBBLE_RECORD(registry, SpawnMenuItem, Name, Image, Prefab, ItemType);
  RUBBLE_RECORD(registry, SpawnMenuItemsData, Items);
  RUBBLE_COMPONENT(registry, SpawnMenu, itemsData, backGround, GridViewParent, HostButtons);
  // Registered by name alone, with no fields listed.
  registry.Component<SpawnMenuItemButton>("SpawnMenuItemButton");
  registry.Enum<SpawnMenuSwitch::Setting>({"Pvp", "AiWalk", "AiAttack", "Fire", "NpcSpawn"});
  RUBBLE_COMPONENT(registry, SpawnMenuSwitch, Switch);
  // The value names are copied from the manager's own array, so a mode added or renamed there is
  // carried over here without a second list to keep in step.
  registry.Enum<GamemodeManager::Gamemode>(
      std::vector<std::string>(GamemodeManager::kGamemodeNames.begin(), GamemodeManager::kGamemodeNames.end()));
  // The names stand in the order of the values: none is 0 and onlyOnCustomMap is 1. A new value
  // needs its name at the matching place.
  registry.Enum<LobbySetting::LobbySettingCustomMapBehaviour>({"none", "onlyOnCustomMap"});
  // All seven fields of the record are listed; one added to the struct has to be added here too to
  // be registered.
  RUBBLE_RECORD(registry, LobbySetting, SettingName, Choice, PcChoiceOverride, Gamemodes, Choices, Description,
                CustomMapBehaviour);
  // Only the authored list and the references to the window and row parents are registered. The
  // two static members, `instance` and `settinsGlobal`, are set while the game runs.
  RUBBLE_COMPONENT(registry, LobbySettings, Settings, SettingsWindow, List, SinglePlayerList);
  // The row's record `ls` is left out, because Setup fills it whenever the rows are built.
  RUBBLE_COMPONENT(registry, LobbySettingButton, SettingName, Selected, Description);
  RUBBLE_RECORD(registry, SiegeWave, OperatorsCount, Weapons);
  RUBBLE_RECORD(registry, SiegeWavesData, waves);
  RUBBLE_COMPONENT(registry, SiegeManager, WaveData, WaveStartTimer);
  RUBBLE_COMPONENT(registry, AiWall, SegmentWidth, SegmentHeight, SegmentSpacing, EndOne, EndTwo);
  RUBBLE_COMPONENT(registry, GamemodeManager, allowVehicleSpawn, PvpEnabled, AllowNpcSpawn, ForceAiEnabled, FireEnabled,
                   AiCanShoot);
  RUBBLE_COMPONENT(registry, GamemodeObject, gamemode);
  RUBBLE_COMPONENT(registry, nullPly, h, s);
  RUBBLE_COMPONENT(registry, SiegeSupply, HealthBar, MaxHealth);
  RUBBLE_COMPONENT(registry, AiBase, Spine, speedModifier, AccelLerp, TurnLerp, AgentDefaultSpeed, Range, TargetLoS,
                   FieldOfView, FootstepInterval, FootStepDelay);
  RUBBLE_COMPONENT(registry, AiTarget, IsPlayer, TargetPoint);
  RUBBLE_COMPONENT(registry, SiegeOperatorAi, DefaultHealth, Flashlight, audioSource, Helmet, Blood, DamageSound, RagDoll);
  RUBBLE_COMPONENT(registry, DeadOperator, Helmet);
  RUBBLE_RECORD(registry, AiWeapon, WeaponName, WeaponInHands, ShootSound, AttackRange, KillRewardMin, KillRewardMax,
                SpeedMultiplier, damage, Interval, recoil, Spread, HoldTypeAnimId, MuzzleFlash);
  RUBBLE_COMPONENT(registry, AiWeapons, Weapons, Tracer, MuzzleFlash, audioSource);
  RUBBLE_COMPONENT(registry, BoneData, Bones);
  registry.Enum<ShopItem::ShopItemType>({"Weapon", "Gear"});
  RUBBLE_RECORD(registry, ShopItem, name, Icon, cost, Type, ammunitionCost, ammunitionCount, Description);
  RUBBLE_RECORD(registry, SiegeShopData, ShopItems);
  RUBBLE_COMPONENT(registry, SiegeShop, ShopData, ContentParent, CanBuy, CantBuy, OpenedTab);
  RUBBLE_COMPONENT(registry, ShopItemUI, icon, Name, Description, Cost, AmmoText);
  RUBBLE_COMPONENT(registry, ShopTabButton, tab);
  registry.Component<DeathmatchManager>("DeathmatchManager");
  RUBBLE_COMPONENT(registry, DeathmatchWeaponSelection, PrimaryWeaponsList, SecondaryWeaponsList, PrimaryWeapons,
                   SecondaryWeapons, SelectedPrimary, SelectedSecondary);
  RUBBLE_COMPONENT(registry, WeaponSelectionUi, Icon, NameText, SelectionOutline);
  RUBBLE_COMPONENT(registry, PvPBotAi, Health, Ragdoll, DamageSound, Blood);
  // Each method is added once per process, however often the types are registered.
  static const bool methodsAdded = [] {
    // This body initialises a static local, so the language runs it on the first call only, even
    // if several threads arrive together.
    auto& methods = platform::MethodRegistry::Instance();
    methods.Add("OnClicked", &WeaponSelectionUi::OnClicked);
    methods.Add("Buy", &ShopItemUI::Buy);
    methods.Add("OpenTab", &ShopTabButton::OpenTab);
    methods.Add("CloseShopUi", &SiegeShop::CloseShopUi);
    // "OnClicked" is added above for WeaponSelectionUi as well; the two entries share a name and
    // differ in the class of the method pointer.
    methods.Add("OnClicked", &SpawnMenuItemButton::OnClicked);
    methods.Add("Undo", &SpawnMenu::Undo);
    methods.Add("CloseSpawnMenu", &SpawnMenu::CloseSpawnMenu);
    methods.Add("Cleanup", &SpawnMenu::Cleanup);
    // The arrows get two methods without arguments, since the direction is fixed inside each and
    // Step, which takes it, is private.
    methods.Add("SelectNext", &LobbySettingButton::SelectNext);
    methods.Add("SelectPrevious", &LobbySettingButton::SelectPrevious);
    methods.Add("CloseSettings", &LobbySettings::CloseSettings);
    methods.Add("OpenSinglePlayerSettings", &LobbySettings::OpenSinglePlayerSettings);
    // The value carries no meaning; the static just needs something to be initialised with.
    return true;
  }();
  (void)methodsAdded;
}
