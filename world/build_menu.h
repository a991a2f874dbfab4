// The block and material catalogues of building, the current choice of block and paint, and the
// placement options the ghost follows. Child 0 of its object is the block menu, child 1 the material
// menu; in Building mode both are filled with one entry per catalogue row when the menu wakes.
#pragma once

#include <cstdint>

#include "platform/net/network_behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/object/transform.h"
#include "world/build_item.h"
#include "world/map_block_save.h"

class BuildMenu : public platform::NetworkBehaviour {
 public:
  static constexpr const char* kBlocksTable = "tables/build_blocks.json";
  static constexpr const char* kMaterialsTable = "tables/build_materials.json";
  static constexpr float kRotationStep = 22.5f;
  static constexpr std::uint32_t kPaintOnClientsCall = 496553066u;

  static inline platform::PeerLocal<platform::Ref<BuildMenu>> instance;

  platform::Ref<platform::Transform> Content;
  platform::Ref<platform::Transform> MaterialContent;
  BuildItemsData blocks;
  BuildItemsData materials;
  const BuildItem* Selected = nullptr;
  bool Snapping = false;
  bool RotateWithPlayer = false;
  const BuildItem* SelectedMaterial = nullptr;
  float Rotation = 0;
  float BlockThickness = 1.0f;

  BuildMenu();

  // A yaw after a step: below 0 gains 360, above 360 loses 360; 360 itself stays.
  static float WrapRotation(float degrees);

  void RotateLeft() { Rotation = WrapRotation(Rotation - kRotationStep); }
  void RotateRight() { Rotation = WrapRotation(Rotation + kRotationStep); }
  void ToggleSnapping(bool on) { Snapping = on; }
  void ToggleRotateWithPlayer(bool on) { RotateWithPlayer = on; }
  // The slider gives tenths: 3 is a thickness of 0.3.
  void SetThickness(float slider);
  // Shows only the block entries of that item type.
  void SortBlocks(int typeId);
  // The block menu's tabs.
  void ShowBlocks() { SortBlocks(static_cast<int>(BuildItem::BuildItemType::Block)); }
  void ShowProps() { SortBlocks(static_cast<int>(BuildItem::BuildItemType::Prop)); }
  void ShowOther() { SortBlocks(static_cast<int>(BuildItem::BuildItemType::Other)); }
  void ShowVehicles() { SortBlocks(static_cast<int>(BuildItem::BuildItemType::Vehicle)); }

  void Select(const BuildItem* itm);
  void SelectMaterial(const BuildItem* itm);

  bool BuildMenuOpened() const;
  bool MaterialMenuOpened() const;
  // Flips the block menu and closes the material menu.
  void ToggleMenu();
  // Flips the material menu and closes the block menu.
  void ToggleMaterialMenu();

  // A copy of the row's block at the pose, its scale's zero axes keeping the template's, painted with
  // `mat` unless the row keeps its own look, registered as structures, and in Building mode held still.
  // Outside Building mode the host shares the block's network objects and a client drops its own copies.
  // `mbs` given: recorded as that. On the host every client is told to build it too; `builder` is the
  // client id of the player who asked, or -1.
  platform::GameObject* BuildBlock(const BuildItem& itm, const BuildItem* mat, platform::Vector3 pos,
                                   platform::Quaternion rot, platform::Vector3 scl, const MapBlockSave* mbs = nullptr,
                                   std::int32_t builder = -1);
  // Puts the paint on every renderer of the block and on the records of its structures.
  static void Paint(platform::GameObject& block, const BuildItem& mat);

  // The destroy button: removes the block under the aim, and its record when it is a built block.
  void DestroylookingAt();
  // The undo button: removes this player's newest block still standing.
  void Undo();
  // The paint button: paints the built block under the aim with the selected paint, unless its row
  // keeps its own look.
  void PaintLookingAt();
  // Paints a built block with the paint of row `mat` and records it; a row outside the catalogue is
  // refused with an error line. The host tells every client.
  void PaintBlock(platform::GameObject& block, std::int32_t mat);
  void PaintOnClients_ClientRpc(std::int32_t id, platform::Vector3 pos, std::int32_t matId);

  // Reads both catalogues from their tables, unless already filled, and in Building mode fills the
  // menus and selects the first rows; in other modes the barricade ghost turns with the player.
  void Awake() override;
  // Creates one entry per row under Content and MaterialContent and selects the first rows.
  void FillMenus();

 private:
  void Toggle(int open, int close);
  void FillMenu(BuildItemsData& catalogue, platform::Transform* parent, const char* entryTemplate);
  static void ShowOutlines(const BuildItemsData& catalogue, const BuildItem* selected);
  void PaintOnClientsReceived(std::int32_t id, platform::Vector3 pos, std::int32_t matId);
};
