// Steps of the map editor flow that the headless and the drawn tests of it share: building a
// catalogue row by name where the hammer would, as the host.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "world/build_menu.h"
#include "world/building.h"

inline int CatalogueRow(const BuildMenu& menu, const std::string& name) {
  for (std::size_t i = 0; i < menu.blocks.Items.size(); ++i) {
    if (menu.blocks.Items[i].Name == name) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no row " << name;
  return 0;
}

// Selects the row named `row` in the scene's build menu and builds it at `at`, turned 90 degrees.
inline void BuildNamedRow(const std::string& row, platform::Vector3 at) {
  BuildMenu& menu = *BuildMenu::instance.Get();
  menu.Select(&menu.blocks.Items[static_cast<std::size_t>(CatalogueRow(menu, row))]);
  Building::instance.Get()->Build(at, {0, 90, 0});
}
