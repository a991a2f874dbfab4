/*
 * Keeps the carried weapons, the one in hands and the HUD in step. Awake takes the mode's loadout
 * and Start connects the strip and selects the first weapon; after that SelectWeapon is the path
 * by which the weapon changes, passing it to the rig, the avatar and the HUD. WeaponInHands shares
 * its entry with `items`, so a changed count shows through both. The methods that alter the list
 * or the counts finish by redrawing the strip or at least the counter.
 */
#include "combat/player_inventory.h"

#include "ads/ad.h"
#include "combat/weapon_controller.h"
#include "core/network_player.h"
#include "core/networking.h"
#include "core/player_controller.h"
#include "core/settings_manager.h"
#include "core/ui_buttons.h"
#include "core/ui_fade_out.h"
#include "modes/gamemode_manager.h"
#include "platform/anim/animator.h"
#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/ui/image.h"

namespace {

constexpr const char* kStripEntry = "Ui/WeaponHudImg";

void SetColor(platform::GameObject& object, platform::Color color) {
  if (auto* image = object.GetComponent<platform::Image>()) image->color = color;
}

void Trigger(platform::GameObject& entry, const char* trigger) {
  if (auto* animator = entry.GetComponent<platform::Animator>()) animator->SetTrigger(trigger);
}

}  // namespace

void PlayerInventory::GiveItem(const std::string& name) {
  if (HasItem(name)) return;
  WeaponController* rig = WeaponController::instance.Get().Get();
  if (WeaponData* row = rig ? rig->GetWeaponData(name) : nullptr) {
    items.push_back(std::make_shared<InventoryItem>(row, row->MaxAmmo, row->StartReserveAmmo));
  }
  // This also runs for an unknown name, which then just redraws the same list.
  UpdateWeaponHud(false);
}

bool PlayerInventory::HasItem(const std::string& name) const {
  for (const auto& item : items) {
    if (item->WeaponData && item->WeaponData->name == name) return true;
  }
  return false;
}

// The row's StartReserveAmmo decides where the amount goes, not the current reserve, so a pistol
// whose reserve has run out still gets it there. Nothing caps the result.
void PlayerInventory::GiveAmmo(const std::string& name, std::int32_t amount) {
  for (const auto& item : items) {
    if (!item->WeaponData || item->WeaponData->name != name) continue;
    (item->WeaponData->StartReserveAmmo != 0 ? item->ReserveAmmo : item->Ammo) += amount;
  }
  UpdateWeaponHud(false);
}

void PlayerInventory::KillReward() {
  // The sign is tested before the cast, since a negative index would turn into a huge size_t.
  if (selctedWeaponid < 0 || static_cast<std::size_t>(selctedWeaponid) >= items.size()) return;
  InventoryItem& item = *items[static_cast<std::size_t>(selctedWeaponid)];
  if (item.WeaponData) item.ReserveAmmo += item.WeaponData->MaxAmmo;
  UpdateWeaponHud(false);
}

void PlayerInventory::Resupply() {
  Ad::ShowAdWithDelay();
  const bool building = GamemodeManager::CurrentGamemode.Get() == GamemodeManager::Gamemode::Building;
  for (const auto& item : items) {
    const WeaponData* row = item->WeaponData;
    if (!row) continue;
    if (row->name == "BuildingHammer") {
      item->Ammo = building ? row->MaxAmmo * 5 : row->MaxAmmo;
    } else if (row->name == "C4") {
      item->Ammo = row->MaxAmmo;
    } else {
      // Magazine and reserve together come back to the row's full total: with a total of 120 and
      // 10 rounds loaded, the reserve becomes 110. The magazine itself is left alone.
      item->ReserveAmmo = row->MaxAmmo + row->StartReserveAmmo - item->Ammo;
    }
  }
  // The strip shows no counts, so the counter is all that needs refreshing.
  UpdateAmmoText();
}

void PlayerInventory::SelectWeapon(std::int32_t index, bool next) {
  const auto n = static_cast<std::int32_t>(items.size());
  if (n == 0) return;
  // An index past an end goes to the opposite end whatever the distance: with three weapons, both
  // 3 and 5 select 0, and -1 selects 2.
  if (index >= n) index = 0;
  if (index < 0) index = n - 1;
  selctedWeaponid = index;
  WeaponInHands = items[static_cast<std::size_t>(index)];
  const std::string name = GetWeaponInHands();
  if (WeaponController* rig = WeaponController::instance.Get().Get()) rig->UpdateViewmodel(name);
  UiButtons* hud = UiButtons::instance.Get().Get();
  if (hud && hud->ThrowButton) hud->ThrowButton->SetActive(WeaponInHands->WeaponData->Throwable);
  NetworkPlayer* avatar = PlayerController::instance.Get() ? PlayerController::GetLocalNetPlayer() : nullptr;
  if (!Networking::RunningSingleplayer.Get() && avatar) avatar->SetHoldingWeapon_ServerRpc(name);
  // This has to follow the change of WeaponInHands, which decides the strip's first entry.
  UpdateWeaponHud(next);
  // This runs in single-player too, where the call above isn't sent.
  if (avatar) avatar->WeaponChanged(NetworkString(), NetworkString(name));
}

void PlayerInventory::SelectNextWeapon() { SelectWeapon(selctedWeaponid + 1, true); }

void PlayerInventory::SelectPreviousWeapon() { SelectWeapon(selctedWeaponid - 1, false); }

// Entries are created in list order and then rotated so the weapon in hands leads. `otherWay`
// marks a step to the next weapon: the entry just left is then shown ahead of the new one and
// plays its exit, in place of the new one's entrance.
void PlayerInventory::UpdateWeaponHud(bool otherWay) {
  if (!WeaponsUi) {
    UpdateAmmoText();
    return;
  }
  for (platform::Transform* child : WeaponsUi->Children()) GetWorld().Destroy(child->gameObject());
  std::vector<platform::GameObject*> entries;
  std::int32_t offset = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    platform::GameObject* entry = platform::Content::Instantiate(GetWorld(), kStripEntry, WeaponsUi.Get());
    // Without the template the strip stays short or empty, and the code below copes with either.
    if (!entry) break;
    const WeaponData* row = items[k]->WeaponData;
    if (entry->transform().ChildCount() > 0) {
      if (auto* icon = entry->transform().GetChild(0)->gameObject().GetComponent<platform::Image>()) {
        icon->sprite = row->HudImage;
      }
    }
    entry->SetName(row->name);
    // The number comes from the place in `items`, before the rotation, so a weapon keeps its
    // number whichever is in hands.
    if (auto* label = entry->GetComponentInChildren<platform::Text>()) label->text = std::to_string(k + 1);
    // With SledgeHammer, M1911 and Rifle carried and M1911 in hands the offset is 1, and the strip
    // reads M1911, Rifle, SledgeHammer.
    if (WeaponInHands && row->name == WeaponInHands->WeaponData->name) offset = static_cast<std::int32_t>(k);
    entries.push_back(entry);
  }
  entries = Rotate(entries, offset);
  // Moving each entry to the end in turn leaves the siblings in the rotated order.
  for (platform::GameObject* entry : entries) entry->transform().SetAsLastSibling();
  if (!entries.empty() && !otherWay) Trigger(*entries.front(), "Appear");
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const bool nextOne = i == 1;
    DimEntry(entries[i]->transform(), platform::Color{0, 0, 0, nextOne ? 0.08f : 0.02f},
             platform::Color{1, 1, 1, nextOne ? 0.5f : 0.25f});
  }
  // After a step forward the rotation puts the previous weapon last. From SledgeHammer to M1911
  // the order is M1911, Rifle, SledgeHammer, so SledgeHammer moves to the front and leaves. A
  // single entry is the weapon in hands and must not leave.
  if (otherWay && entries.size() > 1) {
    entries.back()->transform().SetAsFirstSibling();
    Trigger(*entries.back(), "Disappear");
  }
  UpdateAmmoText();
}

// The icon is the entry's first child and gets its own UiFadeOut beside the one on the entry.
void PlayerInventory::DimEntry(platform::Transform& entry, platform::Color background, platform::Color foreground) {
  SetColor(entry.gameObject(), background);
  if (auto* label = entry.gameObject().GetComponentInChildren<platform::Text>()) label->color = foreground;
  entry.gameObject().AddComponent<UiFadeOut>();
  if (entry.ChildCount() > 0) {
    platform::GameObject& icon = entry.GetChild(0)->gameObject();
    SetColor(icon, foreground);
    icon.AddComponent<UiFadeOut>();
  }
}

void PlayerInventory::UpdateAmmoText() {
  if (!AmmoText || !WeaponInHands || !WeaponInHands->WeaponData) return;
  const WeaponData& row = *WeaponInHands->WeaponData;
  // A melee weapon whose row has a MaxAmmo has limited uses and falls through to show them.
  if (row.melee && row.MaxAmmo == 0) {
    AmmoText->text = "∞";
  } else if (row.StartReserveAmmo != 0) {
    AmmoText->text = std::to_string(WeaponInHands->Ammo) + "/" + std::to_string(WeaponInHands->ReserveAmmo);
  } else {
    AmmoText->text = std::to_string(WeaponInHands->Ammo);
  }
}

std::string PlayerInventory::GetWeaponInHands() const {
  return WeaponInHands && WeaponInHands->WeaponData ? WeaponInHands->WeaponData->name : "";
}

void PlayerInventory::Awake() {
  instance = this;
  items = GamemodeManager::GetLoadout();
  if (items.empty()) {
    platform::Log::Warning("The mode's loadout is empty; the player carries no weapon", gameObject().Name());
    return;
  }
  WeaponInHands = items.front();
}

void PlayerInventory::Start() {
  if (UiButtons* hud = UiButtons::instance.Get().Get()) WeaponsUi = hud->weaponsUi;
  // SelectWeapon returns at once when nothing is carried, so this call is the one that clears the
  // strip in that case.
  UpdateWeaponHud(false);
  SelectWeapon(0, false);
}

void PlayerInventory::Update() {
  if (!SettingsManager::AutoReload.Get() || items.empty()) return;
  if (selctedWeaponid < 0 || static_cast<std::size_t>(selctedWeaponid) >= items.size()) return;
  const InventoryItem& item = *items[static_cast<std::size_t>(selctedWeaponid)];
  if (item.Ammo != 0 || item.ReserveAmmo == 0) return;
  // The request is repeated on each frame while the magazine is empty and a reserve remains;
  // dealing with a reload already under way is left to the rig.
  if (WeaponController* rig = WeaponController::instance.Get().Get()) rig->Reload();
}
