// The game's two languages. The English text is its own key; Russian comes from content/text/russian.json.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class LanguageManager : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<LanguageManager>> instance;
  // 0 English, 1 Russian.
  static inline platform::PeerLocal<int> Language{0};

  // Lower-case English text to Russian text; read once and never changed.
  static const std::unordered_map<std::string, std::string>& RussianLanguage();

  static std::string GetLocalizedString(std::string_view original);
  static void ChangeLanguage(int id);

  void Awake() override;
};
