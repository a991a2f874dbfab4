/*
 * Fills a row of the map list and passes its map on when the row is chosen. The row keeps its own
 * copy of the map, so the selection does not depend on the list it was built from.
 */
#include "frontend/map_icon_selection.h"

#include "frontend/map_selection_screen.h"
#include "platform/object/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

void MapIconSelection::SetupInstance(const Map& map) {
  mapRef = map;
  // A row without a first child or an image simply keeps no icon; the name is still set.
  if (platform::Transform* icon = transform().GetChild(0)) {
    if (auto* image = icon->gameObject().GetComponent<platform::Image>()) image->sprite = map.MapIcon;
  }
  if (auto* name = gameObject().GetComponentInChildren<platform::Text>(true)) name->text = map.MapName;
}

void MapIconSelection::OnMapSelected() {
  if (MapSelectionScreen* screen = MapSelectionScreen::instance.Get().Get()) screen->OnMapSelected(mapRef);
}
