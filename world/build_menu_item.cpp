/*
 * Fills one menu entry from its catalogue row and passes presses on to the menu. Setup has to run
 * before a press counts, because both click handlers hand over the row pointer it stored.
 */
#include "world/build_menu_item.h"

#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "world/build_menu.h"

void BuildMenuItem::Setup(const BuildItem* bi) {
  item = bi;
  if (!bi) return;
  type = bi->ItemType;
  if (platform::Text* label = Name.Get()) label->text = bi->Name;
  platform::GameObject* picture = platform::ChildObject(transform(), 0);
  if (!picture) return;
  // The icon wins over the paint. A row with neither keeps a bare RawImage.
  if (!bi->Icon.empty()) {
    picture->AddComponent<platform::Image>().sprite = bi->Icon;
    return;
  }
  auto& raw = picture->AddComponent<platform::RawImage>();
  if (!bi->material) return;
  if (platform::TexturePtr texture = bi->material->GetTexture(kPaintTexture)) raw.texture = texture->name;
  raw.color = bi->material->GetColor(kPaintColor);
}

void BuildMenuItem::OnClicked() {
  if (BuildMenu* menu = BuildMenu::instance.Get().Get()) menu->Select(item);
}

void BuildMenuItem::OnClickedMaterial() {
  if (BuildMenu* menu = BuildMenu::instance.Get().Get()) menu->SelectMaterial(item);
}
