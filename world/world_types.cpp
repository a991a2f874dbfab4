/*
 * Tells the content registry which world types exist and which of their fields can be set by name,
 * then adds the methods that buttons and other controls call by name. The types go into the
 * registry passed in on every call, while the methods go into one registry shared by the whole
 * process and are added on the first call only.
 */
#include "world/world_types.h"

#include "platform/object/method_registry.h"
#include "platform/object/type_registry.h"
#include "platform/render/render_codecs.h"
#include "world/build_item.h"
#include "world/build_menu.h"
#include "world/build_menu_item.h"
#include "world/building.h"
#include "world/debris_lifetime.h"
#include "world/destruction_manager.h"
#include "world/dynamic_structure.h"
#include "world/effect_pool.h"
#include "world/level_settings.h"
#include "world/lod_region.h"
#include "world/map_creator.h"
#include "world/platform_destroyer.h"
#include "world/prop_breakable.h"
#include "world/structure_material.h"
#include "world/test.h"

void RegisterWorldTypes(platform::TypeRegistry& registry) {
  // Only the listed fields are registered, so a field added to a type must be added to its list as
  // well before content can set it.
  RUBBLE_RECORD(registry, StructureMaterial, MaterialName, Materials, BreakSounds, IsFlamable);
  RUBBLE_COMPONENT(registry, DestructionManager, cubeMesh, DeepDebug, materials, AudioSourcePoolSize, Structurelod,
                   UseLods, FireLifeTimeMin, FireLifeTimeMax, FireTickMin, FireTickMax, FireDamageRarity,
                   FireSpreadRarity);
  RUBBLE_COMPONENT(registry, DynamicStructure, IgnoreLod);
  RUBBLE_COMPONENT(registry, EffectPool, effectBudget, effects);
  RUBBLE_COMPONENT(registry, LodRegion, LodModel);
  // Registered by name alone, with no fields for content to set.
  registry.Component<DebrisLifetime>("DebrisLifetime");
  // The names are given without values, so their order has to follow the enumerators; inserting
  // one in the middle would shift those after it.
  registry.Enum<BuildItem::BuildItemType>({"Block", "Prop", "Other", "Vehicle"});
  RUBBLE_RECORD(registry, BuildItemAiWall, pos, rot, scl);
  RUBBLE_RECORD(registry, BuildItem, Name, Icon, prefab, material, DontApplyMaterial, DontApplyThickness, ItemType,
                Offset, GenerateAiWall, AiWall);
  RUBBLE_RECORD(registry, BuildItemsData, Items);
  RUBBLE_COMPONENT(registry, BuildMenu, Content, MaterialContent, blocks, materials, Snapping, RotateWithPlayer,
                   Rotation, BlockThickness);
  RUBBLE_COMPONENT(registry, BuildMenuItem, Outline, Name, type);
  RUBBLE_COMPONENT(registry, Building, BuildAllow);
  RUBBLE_COMPONENT(registry, LevelSettings, NightSkybox, DisableFoliageDuringSiege, EnableFogDuringSiege,
                   EnableFogDuringNight, NightLightingIntensity, NightGlobalLightingIntensity, NightlightinColor,
                   NightFogColor, AiEnabled, night, AmbientLights);
  RUBBLE_COMPONENT(registry, PlatformDestroyer, DestroyOnPc, DestroyOnMobile);
  RUBBLE_COMPONENT(registry, Test, ScreenCenter, Weapon, Sight, upd);
  RUBBLE_COMPONENT(registry, MapCreator, MapsFolderText, ErrorText, MapName, BuildingModeSelectionButtons);
  // The runtime state `broken` is left out of the list, so it is not part of what content sets.
  RUBBLE_COMPONENT(registry, PropBreakable, BrokenProp, BreakSound, DamageSound, Health, DonDoEffect);
  // The build menu's buttons, toggles and slider and the map name panel's buttons; each method is added once per process.
  static const bool methodsAdded = [] {
    // This sits in the initialiser of a static local, which the language runs once even if several
    // threads arrive together. A later call with another type registry therefore skips it.
    auto& methods = platform::MethodRegistry::Instance();
    // The string is the key and is separate from the C++ name: renaming a method in code leaves
    // the key as it is, while changing the key breaks whatever refers to it.
    methods.Add("OnClicked", &BuildMenuItem::OnClicked);
    methods.Add("OnClickedMaterial", &BuildMenuItem::OnClickedMaterial);
    methods.Add("RotateLeft", &BuildMenu::RotateLeft);
    methods.Add("RotateRight", &BuildMenu::RotateRight);
    methods.Add("ToggleSnapping", &BuildMenu::ToggleSnapping);
    methods.Add("ToggleRotateWithPlayer", &BuildMenu::ToggleRotateWithPlayer);
    methods.Add("SetThickness", &BuildMenu::SetThickness);
    methods.Add("ShowBlocks", &BuildMenu::ShowBlocks);
    methods.Add("ShowProps", &BuildMenu::ShowProps);
    methods.Add("ShowOther", &BuildMenu::ShowOther);
    methods.Add("ShowVehicles", &BuildMenu::ShowVehicles);
    methods.Add("Undo", &BuildMenu::Undo);
    methods.Add("StartCreating", &MapCreator::StartCreating);
    methods.Add("Create", &MapCreator::Create);
    methods.Add("Cancel", &MapCreator::Cancel);
    // The value carries no meaning; it only gives the static something to be initialised with.
    return true;
  }();
  (void)methodsAdded;
}
