// Translates the text of its object's label when shown and whenever the language changes.
#pragma once

#include <string>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"
#include "platform/ui/text.h"

class LocalizedText : public platform::Behaviour {
 public:
  std::string DesktopText;
  // Every text that has registered itself. Handles, so entries of destroyed objects read as none and
  // are dropped instead of growing the list across scene loads.
  static inline platform::PeerLocal<std::vector<platform::Ref<LocalizedText>>> localizedTexts;
  std::string original;
  platform::Ref<platform::Text> text;

  void Localize();
  // Re-translates every registered text whose object still exists.
  static void LocalizeAll();

  void Awake() override;
  void OnEnable() override;

 private:
  void Register();
  bool skipNextEnable_ = false;
};
