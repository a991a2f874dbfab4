// The build menu's part in a custom map: building its saved blocks when the level starts on the host.
#include <string>

#include "core/networking.h"
#include "modes/gamemode_manager.h"
#include "modes/lobby_settings.h"
#include "platform/base/log.h"
#include "platform/nav/nav_surface.h"
#include "platform/object/layers.h"
#include "platform/object/world.h"
#include "world/build_menu.h"
#include "world/map_creator.h"

void BuildMenu::LoadMapSave(const std::vector<MapBlockSave>& saves) {
  for (const MapBlockSave& save : saves) {
    const BuildItem* item = blocks.At(save.id);
    // An unknown block id costs only that block: the loop goes on, so the rest of the map still
    // loads.
    if (!item) {
      platform::Log::Warning("No block with id " + std::to_string(save.id));
      continue;
    }
    const BuildItem* paint = materials.At(save.materialId);
    // A save whose paint id is unknown is not built and ends in the same error as a failed build.
    platform::GameObject* block =
        paint ? BuildBlock(*item, paint, save.position.GetVector3(), platform::Euler(save.rotation.GetVector3()),
                           save.scale.GetVector3(), &save, -1)
              : nullptr;
    if (!block) platform::Log::Error(std::to_string(save.id) + " " + std::to_string(save.materialId));
  }
  // This has to follow the loop, because the surface is built from the objects that stand in the
  // scene by then.
  if (GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Siege ||
      LobbySettings::GetSetting("AI navmesh generation") == 1) {
    CreateNavmesh();
  }
}

void BuildMenu::CreateNavmesh() {
  platform::GameObject* navmesh = GetWorld().Find("Navmesh");
  platform::NavSurface* surface = navmesh ? navmesh->GetComponent<platform::NavSurface>() : nullptr;
  // A scene without the named object or its surface gets no navmesh, and no message either.
  if (!surface) return;
  surface->CollectObjects = platform::NavCollectObjects::All;
  surface->LayerMask = platform::Layers::GetMask({"Default"});
  surface->Build();
}

void BuildMenu::OnNetworkSpawn() {
  // Clients stop here, so the saved blocks are built from the file on the host alone.
  if (!Networking::isHost()) return;
  if (const std::shared_ptr<MapSaveFile>& current = MapCreator::CurrentSaveFile.Get()) LoadMapSave(current->blockSaves);
}
