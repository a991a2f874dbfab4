// One row of the map list (template "Ui/Map"): the map's icon on its first child, its name on a text
// among its children, and its button selecting the map.
#pragma once

#include "frontend/map.h"
#include "platform/object/behaviour.h"

class MapIconSelection : public platform::Behaviour {
 public:
  Map mapRef;

  void SetupInstance(const Map& map);
  void OnMapSelected();
};
