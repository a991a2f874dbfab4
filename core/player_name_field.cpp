/*
 * Ties the nickname box to the stored preference: enabling fills it silently, and each edit is
 * measured, then saved or answered with a localized message.
 */
#include "core/player_name_field.h"

#include "core/language_manager.h"
#include "frontend/main_menu.h"
#include "platform/base/text.h"
#include "platform/store/preference_store.h"

namespace {

constexpr std::size_t kShortest = 3;
constexpr std::size_t kLongest = 12;

}  // namespace

void PlayerNameField::Awake() {
  if (field) changed_ = field->onValueChanged.Subscribe([this](const std::string&) { OnChanged(); });
}

void PlayerNameField::OnEnable() {
  if (field) field->SetTextWithoutNotify(platform::PreferenceStore::Default().GetString("PlayerName"));
  if (ErrorMsg) ErrorMsg->text.clear();
}

void PlayerNameField::OnDestroy() {
  // The handler holds this object, so it must not stay subscribed after the object is gone.
  if (field) field->onValueChanged.Unsubscribe(changed_);
}

void PlayerNameField::OnChanged() {
  if (!field) return;
  const std::string& name = field->GetText();
  const std::size_t units = platform::text::Utf16Length(name);
  std::string error;
  if (units < kShortest) {
    error = LanguageManager::GetLocalizedString("The name is too short!");
  } else if (units > kLongest) {
    error = LanguageManager::GetLocalizedString("The name is too long!");
  } else {
    MainMenu::SetNickname(name);
  }
  // An accepted name leaves error empty, which also clears an earlier message.
  if (ErrorMsg) ErrorMsg->text = error;
}
