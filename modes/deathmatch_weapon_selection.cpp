/*
 * Fills the two weapon lists when the window wakes and keeps track of the row chosen in each.
 * Awake clears the lists, filters the primary names into shownPrimary_ and has BuildRows make one
 * row per name. A row's id is its position in the names passed to BuildRows, and the Selected
 * numbers, Outline and the name queries all rest on that id. Choosing a row stores its id and then
 * redraws the outlines of that list.
 */
#include "modes/deathmatch_weapon_selection.h"

#include "combat/weapon_controller.h"
#include "core/language_manager.h"
#include "modes/lobby_settings.h"
#include "modes/weapon_selection_ui.h"
#include "platform/base/text.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"

namespace {

bool Explosive(const std::string& name) {
  const std::string lower = platform::text::ToLower(name);
  return lower == "c4" || lower == "rpg";
}

}  // namespace

void DeathmatchWeaponSelection::Awake() {
  instance = this;
  for (platform::Transform* parent : {PrimaryWeaponsList.Get(), SecondaryWeaponsList.Get()}) {
    if (!parent) continue;
    for (platform::Transform* child : parent->Children()) GetWorld().Destroy(child->gameObject());
  }
  // The filter runs before the rows are built because ids count the shown names: from knife, rpg,
  // m4 without explosives, shownPrimary_ is knife, m4, so id 1 means m4.
  const bool noExplosives = LobbySettings::GetSetting("Explosive") == 1;
  for (const std::string& name : PrimaryWeapons) {
    if (!(noExplosives && Explosive(name))) shownPrimary_.push_back(name);
  }
  BuildRows(PrimaryWeaponsList.Get(), shownPrimary_, true, SelectedPrimary);
  BuildRows(SecondaryWeaponsList.Get(), SecondaryWeapons, false, SelectedSecondary);
}

void DeathmatchWeaponSelection::BuildRows(platform::Transform* parent, const std::vector<std::string>& names,
                                          bool primary, std::int32_t selected) {
  if (!parent) return;
  WeaponController* rig = WeaponController::instance.Get().Get();
  for (std::size_t i = 0; i < names.size(); ++i) {
    platform::GameObject* row = platform::Content::Instantiate(GetWorld(), kRowTemplate, parent);
    WeaponSelectionUi* ui = row ? row->GetComponent<WeaponSelectionUi>() : nullptr;
    // Every row comes from the same template, so one without the component ends the list instead
    // of being skipped.
    if (!ui) return;
    // Without a rig or a table entry the row still appears, with the raw name and an empty image
    // name.
    const WeaponData* weapon = rig ? rig->GetWeaponData(names[i]) : nullptr;
    const std::string& shown = weapon ? weapon->GetDisplayName() : names[i];
    const auto id = static_cast<std::int32_t>(i);
    ui->Setup(id, LanguageManager::GetLocalizedString(shown), weapon ? weapon->HudImage : std::string(), primary);
    if (id == selected) ui->EnableSelection();
  }
}

void DeathmatchWeaponSelection::PrimaryWeaponSelected(std::int32_t id) {
  SelectedPrimary = id;
  Outline(PrimaryWeaponsList.Get(), id);
}

void DeathmatchWeaponSelection::SecondaryWeaponSelected(std::int32_t id) {
  SelectedSecondary = id;
  Outline(SecondaryWeaponsList.Get(), id);
}

void DeathmatchWeaponSelection::Outline(const platform::Transform* parent, std::int32_t id) {
  if (!parent) return;
  for (platform::Transform* child : parent->Children()) {
    WeaponSelectionUi* row = child->gameObject().GetComponent<WeaponSelectionUi>();
    if (!row) continue;
    if (row->id == id) {
      row->EnableSelection();
    } else {
      row->DisableSelection();
    }
  }
}

// Bounds check shared by both name queries: with three names, ids 0 to 2 give a name while 3 and
// -1 give none.
std::optional<std::string> DeathmatchWeaponSelection::Row(const std::vector<std::string>& names, std::int32_t id) {
  if (id < 0 || static_cast<std::size_t>(id) >= names.size()) return std::nullopt;
  return names[static_cast<std::size_t>(id)];
}

std::optional<std::string> DeathmatchWeaponSelection::PrimaryName() const { return Row(shownPrimary_, SelectedPrimary); }

std::optional<std::string> DeathmatchWeaponSelection::SecondaryName() const {
  return Row(SecondaryWeapons, SelectedSecondary);
}
