#include "frontend/frontend_types.h"

#include "frontend/main_menu.h"
#include "frontend/map_selection_screen.h"
#include "frontend/server_browser.h"
#include "frontend/server_lobby_ui.h"
#include "platform/object/type_registry.h"

void RegisterFrontendTypes(platform::TypeRegistry& registry) {
  registry.Component<MainMenu>("MainMenu");
  registry.Component<ServerLobbyUi>("ServerLobbyUi");
  registry.Component<ServerBrowser>("ServerBrowser");
  registry.Component<MapSelectionScreen>("MapSelectionScreen");
}
