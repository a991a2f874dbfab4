#include "modes/modes_types.h"

#include "modes/ai_base.h"
#include "modes/deathmatch_manager.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "modes/siege_manager.h"
#include "modes/siege_shop.h"
#include "modes/spawn_menu.h"
#include "platform/object/type_registry.h"

void RegisterModesTypes(platform::TypeRegistry& registry) {
  registry.Enum<SpawnMenuItem::SpawnItemType>({"Weapon", "Npc", "Prop", "Vehicle"});
  RUBBLE_RECORD(registry, SpawnMenuItem, Name, Image, Prefab, ItemType);
  RUBBLE_RECORD(registry, SpawnMenuItemsData, Items);
  RUBBLE_COMPONENT(registry, SpawnMenu, itemsData, backGround);
  registry.Component<LobbySettings>("LobbySettings");
  registry.Component<SiegeManager>("SiegeManager");
  RUBBLE_COMPONENT(registry, GamemodeManager, PvpEnabled);
  registry.Component<AiBase>("AiBase");
  registry.Component<SiegeShop>("SiegeShop");
  registry.Component<DeathmatchManager>("DeathmatchManager");
}
