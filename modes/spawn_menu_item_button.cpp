/*
 * Fills one grid button from a table row and turns a tap into a placement: SetItem keeps a copy of
 * the item, and OnClicked hands that copy to the current menu.
 */
#include "modes/spawn_menu_item_button.h"

#include "core/language_manager.h"
#include "core/networking.h"
#include "platform/net/network_manager.h"
#include "platform/object/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

void SpawnMenuItemButton::SetItem(const SpawnMenuItem& itm) {
  item = itm;
  platform::GameObject* picture = platform::ChildObject(transform(), 0);
  if (platform::Image* image = picture ? picture->GetComponent<platform::Image>() : nullptr) image->sprite = itm.Image;
  platform::GameObject* label = platform::ChildObject(transform(), 2);
  if (platform::Text* text = label ? label->GetComponent<platform::Text>() : nullptr)
    text->text = LanguageManager::GetLocalizedString(itm.Name);
}

void SpawnMenuItemButton::OnClicked() {
  SpawnMenu* menu = SpawnMenu::instance.Get().Get();
  if (!menu) return;
  const platform::NetworkManager* manager = platform::NetworkManager::Singleton();
  // Single player records its objects in undoList and not by client, so 0 serves as the id there.
  const std::uint64_t client = Networking::RunningSingleplayer || !manager ? 0 : manager->LocalClientId();
  menu->SpawnItem(item, std::nullopt, client);
}
