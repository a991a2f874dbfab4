// One weapon of the weapon table, looked up by name. Only the name exists so far.
#pragma once

#include <string>

struct WeaponData {
  std::string name;
};
