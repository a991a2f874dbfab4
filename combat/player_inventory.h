// The local player's carried weapons, one per device: the list with its counts, the weapon in hands,
// the HUD's weapon strip and ammunition counter, automatic reload, resupply, rewards and gifts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/inventory_item.h"
#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "platform/ui/text.h"

class PlayerInventory : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PlayerInventory>> instance;

  // An element of items; none while nothing is carried.
  std::shared_ptr<InventoryItem> WeaponInHands;
  std::vector<std::shared_ptr<InventoryItem>> items;
  std::int32_t selctedWeaponid = 0;
  // The parent of the weapon strip's entries, taken from the HUD at start.
  platform::Ref<platform::Transform> WeaponsUi;
  // While set, reloading keeps the reserve and building keeps the hammer's uses.
  bool InfiniteSupply = true;
  // The HUD's ammunition counter, handed over when the HUD is created.
  platform::Ref<platform::Text> AmmoText;

  // Adds the named weapon with its full counts unless it is carried; an unknown name adds nothing.
  void GiveItem(const std::string& name);
  bool HasItem(const std::string& name) const;
  // To the reserve, or to the magazine of a weapon without one.
  void GiveAmmo(const std::string& name, std::int32_t amount);
  void KillReward();
  void Resupply();
  // Puts items[index] in hands; an index past either end wraps around.
  void SelectWeapon(std::int32_t index, bool next);
  void SelectNextWeapon();
  void SelectPreviousWeapon();
  // Rebuilds the weapon strip with the weapon in hands first.
  void UpdateWeaponHud(bool otherWay);
  void UpdateAmmoText();
  std::string GetWeaponInHands() const;

  // The list turned left by `offset`: the elements from offset on, then the first offset ones.
  template <class T>
  static std::vector<T> Rotate(const std::vector<T>& list, std::int32_t offset) {
    if (list.empty()) return list;
    const std::size_t shift = static_cast<std::size_t>(offset) % list.size();
    std::vector<T> rotated(list.begin() + static_cast<std::ptrdiff_t>(shift), list.end());
    rotated.insert(rotated.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(shift));
    return rotated;
  }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void DimEntry(platform::Transform& entry, platform::Color background, platform::Color foreground);
};
