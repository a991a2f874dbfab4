// One entry of the block or material menu: shows its row's name and picture, and selects the row when
// its button is pressed.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/ui/text.h"
#include "world/build_item.h"

class BuildMenuItem : public platform::Behaviour {
 public:
  // The paint materials' picture and tint.
  static constexpr const char* kPaintTexture = "Texture2D_AAF0C0E6";
  static constexpr const char* kPaintColor = "Color_DB965742";

  const BuildItem* item = nullptr;
  platform::Ref<platform::GameObject> Outline;  // shown while the row is selected
  platform::Ref<platform::Text> Name;
  BuildItem::BuildItemType type = BuildItem::BuildItemType::Block;

  // Takes the row's name and type, and puts its icon, or else its paint tinted, on the first child.
  void Setup(const BuildItem* bi);
  void OnClicked();
  void OnClickedMaterial();
};
