// One row of the Siege shop, made from "Ui/ShopItem": the article's icon, name and description and
// what a tap buys now (the article, its ammunition, or nothing once bought).
#pragma once

#include "modes/shop_item.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class ShopItemUI : public platform::Behaviour {
 public:
  platform::Ref<platform::Image> icon;
  platform::Ref<platform::Text> Name;
  platform::Ref<platform::Text> Description;
  platform::Ref<platform::Text> Cost;
  platform::Ref<platform::Text> AmmoText;
  ::ShopItem ShopItem;

  void Setup(const ::ShopItem& item);
  // Shows the price, "Bought" or the ammunition offer, coloured by what the local purse affords.
  void UpdateInfo();
  // Whether the local inventory carries a weapon of the article's name.
  bool BoughtItem() const;
  // The row's button: the ammunition when owned, else the article.
  void Buy();
};
