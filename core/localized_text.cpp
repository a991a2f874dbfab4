#include "core/localized_text.h"

#include <algorithm>

#include "core/language_manager.h"
#include "platform/object/game_object.h"

void LocalizedText::Awake() {
  text = GetComponent<platform::Text>();
  if (text) original = text->text;
  Register();
  Localize();
  skipNextEnable_ = true;
}

void LocalizedText::OnEnable() {
  // The OnEnable right after Awake repeats what Awake has just done.
  if (skipNextEnable_) {
    skipNextEnable_ = false;
    return;
  }
  text = GetComponent<platform::Text>();
  if (original.empty() && text) original = text->text;
  Register();
  Localize();
}

void LocalizedText::Register() {
  auto& all = localizedTexts.Get();
  std::erase_if(all, [](const platform::Ref<LocalizedText>& r) { return !r; });
  if (std::find(all.begin(), all.end(), platform::Ref<LocalizedText>(this)) == all.end()) all.emplace_back(this);
}

void LocalizedText::Localize() {
  if (!text) return;
  text->text = LanguageManager::GetLocalizedString(original);
}

void LocalizedText::LocalizeAll() {
  auto& all = localizedTexts.Get();
  std::erase_if(all, [](const platform::Ref<LocalizedText>& r) { return !r; });
  // Localize changes only labels, never the list, so a copy is not needed.
  for (const auto& entry : all) entry->Localize();
}
