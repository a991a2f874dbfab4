/*
 * Registers the menu's classes under text names, so that components, their fields and their
 * methods can be found by string instead of by C++ symbol. Component types and one record go into
 * the registry the caller passes in, while methods go into a separate registry shared by the whole
 * process. Because of that split, a second call registers the types again with whichever registry
 * it is given but leaves the methods alone.
 */
#include "frontend/frontend_types.h"

#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/main_menu_buttons.h"
#include "frontend/map.h"
#include "frontend/map_icon_selection.h"
#include "frontend/map_selection_screen.h"
#include "frontend/relay_manager.h"
#include "frontend/server_browser.h"
#include "frontend/server_lobby_ui.h"
#include "frontend/server_ui.h"
#include "frontend/storefront_manager.h"
#include "frontend/web_button.h"
#include "frontend/workshop_ui.h"
#include "platform/object/method_registry.h"
#include "platform/object/type_registry.h"

namespace {

// The quoted name is plain text that the compiler does not compare with the member beside it.
// Renaming a method in its class forces a change to the pointer here, but a stale string still
// builds.
void AddMenuMethods() {
  auto& methods = platform::MethodRegistry::Instance();
  methods.Add("ShowMenu", &MainMenu::ShowMenu);
  methods.Add("HideMenu", &MainMenu::HideMenu);
  methods.Add("ClearNotificationString", &MainMenu::ClearNotificationString);
  methods.Add("Quit", &MainMenu::Quit);
  methods.Add("StartLoadingScreen", &MainMenu::StartLoadingScreen);
  methods.Add("OpenSettings", &MainMenu::OpenSettings);
  methods.Add("OpenServerBrowser", &MainMenu::OpenServerBrowser);
  methods.Add("OpenWorkshop", &MainMenu::OpenWorkshop);
  methods.Add("OpenDemolitionMode", &MainMenu::OpenDemolitionMode);
  methods.Add("OpenSiegeMode", &MainMenu::OpenSiegeMode);
  methods.Add("OpenDeathmatchMode", &MainMenu::OpenDeathmatchMode);
  methods.Add("OpenBuildingMode", &MainMenu::OpenBuildingMode);
  methods.Add("OpenBuildingModeEdit", &MainMenu::OpenBuildingModeEdit);
  methods.Add("ToMainButtons", &MainMenuButtons::ToMainButtons);
  methods.Add("OpenModeSelection", &MainMenuButtons::OpenModeSelection);
  methods.Add("OpenBuildingModeSelection", &MainMenuButtons::OpenBuildingModeSelection);
  methods.Add("ToggleUi", &WorkshopUi::ToggleUi);
  // `OnClicked` is added twice, here for WebButton and further down for ServerUi, so a method name
  // alone does not identify one method; the class in the member pointer tells them apart.
  methods.Add("OnClicked", &WebButton::OnClicked);
  methods.Add("ToggleView", &ServerBrowser::ToggleView);
  methods.Add("RefreshButtonPressed", &ServerBrowser::RefreshButtonPressed);
  methods.Add("OnConnectToChosenServer", &ServerBrowser::OnConnectToChosenServer);
  methods.Add("CancelConnection", &ServerBrowser::CancelConnection);
  methods.Add("BackToServerList", &ServerBrowser::BackToServerList);
  methods.Add("CloseServerBrowser", &ServerBrowser::CloseServerBrowser);
  methods.Add("OpenJoinByCodeWindow", &ServerBrowser::OpenJoinByCodeWindow);
  methods.Add("JoinByCodeCancel", &ServerBrowser::JoinByCodeCancel);
  methods.Add("JoinByCode", &ServerBrowser::JoinByCode);
  methods.Add("OnClicked", &ServerUi::OnClicked);
  methods.Add("OnMapSelected", &MapIconSelection::OnMapSelected);
  methods.Add("CloseMapScreen", &MapSelectionScreen::CloseMapScreen);
  methods.Add("ReturnToMenu", &MapSelectionScreen::ReturnToMenu);
  methods.Add("OpenMapSettings", &MapSelectionScreen::OpenMapSettings);
  methods.Add("OnPlayButtonPressed", &MapSelectionScreen::OnPlayButtonPressed);
}

}  // namespace

void RegisterFrontendTypes(platform::TypeRegistry& registry) {
  RUBBLE_COMPONENT(registry, MainMenu, Title, Buttons, BgDarkening, webButtons, Version, NotificationView,
                   NotificationMessage);
  RUBBLE_COMPONENT(registry, MainMenuButtons, MainButtons, GamemodeSelectionButtons, BuildingModeSelection,
                   BuildingModeEditButton);
  // A type with no fields to list goes through `Component` directly and is registered by name
  // alone.
  registry.Component<WorkshopUi>("WorkshopUi");
  RUBBLE_COMPONENT(registry, WebButton, link);
  registry.Component<StorefrontManager>("StorefrontManager");
  // Map is a record, not a component: MapSelectionScreen holds a list of them in `Maps`, and the
  // `gm_` flags say which modes an entry suits.
  RUBBLE_RECORD(registry, Map, MapName, MapSceneId, MapIcon, Custom, gm_Demolition, gm_Siege, gm_Building,
                gm_Deathmatch);
  registry.Component<MapIconSelection>("MapIconSelection");
  RUBBLE_COMPONENT(registry, MapSelectionScreen, MaplistParent, Maps, selectedmapAnim, SelectedMapNameText,
                   SelectedMapIcon, CustomMapIcon);
  registry.Component<LoadingScreen>("LoadingScreen");
  registry.Component<ServerLobbyUi>("ServerLobbyUi");
  // Member names are given as the class spells them, `ConnectigScreen` included, so a respelling
  // has to change the class and this list together.
  RUBBLE_COMPONENT(registry, ServerBrowser, ServerListParent, ServerInfo, MapIcon, LobbyName, OwnerName, Gamemode,
                   MapName, PlayerCount, hasPasswordText, passwordField, hideLocked, SearchField, ConnectigScreen,
                   DisconnectionMessage, JoinByCodeWindow, JoinCode, JoinByCodeError);
  RUBBLE_COMPONENT(registry, ServerUi, OwnerName, LobbyName, Map, Players, Gamemode, Version, lockImg, PlatformIcon,
                   PlatformIcons);
  RUBBLE_COMPONENT(registry, RelayManager, environment, maxConnections);
  // Each method is added once per process, however often the types are registered.
  static const bool methodsAdded = [] {
    // Runs when control first reaches the static's initialisation; C++ makes a concurrent first
    // call wait until it has finished.
    AddMenuMethods();
    return true;
  }();
  (void)methodsAdded;
}
