/*
 * Draws a random index into the row's break sounds, returning early when there are none to index.
 */
#include "world/structure_material.h"

#include "platform/object/random.h"

std::optional<std::string> StructureMaterial::GetRandomSound() const {
  if (BreakSounds.empty()) return std::nullopt;
  const int index = platform::Random::Current().Range(0, static_cast<int>(BreakSounds.size()));
  return BreakSounds[static_cast<std::size_t>(index)];
}
