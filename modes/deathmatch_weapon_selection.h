// Deathmatch's weapon choice, a window of the HUD: one row per primary and per secondary weapon,
// built once when the window is first shown; a click on a row chooses it and outlines it alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"

class DeathmatchWeaponSelection : public platform::Behaviour {
 public:
  static constexpr const char* kRowTemplate = "Ui/WeaponSelectionUI";

  static inline platform::PeerLocal<platform::Ref<DeathmatchWeaponSelection>> instance;

  platform::Ref<platform::Transform> PrimaryWeaponsList;
  platform::Ref<platform::Transform> SecondaryWeaponsList;
  // Names of the weapon table offered in each list.
  std::vector<std::string> PrimaryWeapons;
  std::vector<std::string> SecondaryWeapons;
  // Numbers of the chosen rows, counted among the rows shown.
  std::int32_t SelectedPrimary = 0;
  std::int32_t SelectedSecondary = 0;

  void PrimaryWeaponSelected(std::int32_t id);
  void SecondaryWeaponSelected(std::int32_t id);
  // The chosen weapons' names; none when the number names no row shown.
  std::optional<std::string> PrimaryName() const;
  std::optional<std::string> SecondaryName() const;

  void Awake() override;

 private:
  void BuildRows(platform::Transform* parent, const std::vector<std::string>& names, bool primary,
                 std::int32_t selected);
  static void Outline(const platform::Transform* parent, std::int32_t id);
  static std::optional<std::string> Row(const std::vector<std::string>& names, std::int32_t id);

  // The primary names the rows show, in row order: the explosives rule was applied when they were built.
  std::vector<std::string> shownPrimary_;
};
