/*
 * Begin stores the preference key and picks which half of the row is visible; SetupSetting then
 * reads the value, shows it and applies it without writing. Ticks and arrows change
 * selectedOption, redraw the row, then store and apply it. An empty options list marks the row as
 * a checkbox.
 */
#include "core/ui_setting_instance.h"

#include "core/language_manager.h"
#include "core/settings_manager.h"
#include "platform/store/preference_store.h"

std::int32_t UiSettingInstance::StoredOption(std::string_view key, std::size_t count, std::int32_t defaultOption) {
  const std::int32_t stored = platform::PreferenceStore::Default().GetInt(key, defaultOption);
  // With three options, a stored 3 or -1 gives defaultOption, which is returned unchecked.
  return stored >= 0 && static_cast<std::size_t>(stored) < count ? stored : defaultOption;
}

void UiSettingInstance::Begin(std::string_view name, std::string_view identifier, bool checkbox) {
  platform::SetActive(Checkbox, checkbox);
  platform::SetActive(OptionList, !checkbox);
  if (OptionName) OptionName->text = std::string(name);
  saveId = std::string(identifier);
}

void UiSettingInstance::SetupSetting(std::string_view name, std::string_view identifier, bool DefaultOption) {
  Begin(name, identifier, true);
  // Begin must run first, since it sets the saveId read here.
  selectedOption = platform::PreferenceStore::Default().GetInt(saveId, DefaultOption ? 1 : 0);
  ShowOption();
  Apply();
}

void UiSettingInstance::SetupSetting(std::string_view name, std::string_view identifier,
                                     std::vector<std::string> optionLabels, std::int32_t defaultOption) {
  // Filled before StoredOption, which checks the stored index against its size.
  options = std::move(optionLabels);
  Begin(name, identifier, false);
  selectedOption = StoredOption(saveId, options.size(), defaultOption);
  ShowOption();
  Apply();
}

void UiSettingInstance::OnTicked() {
  selectedOption = selectedOption == 0 ? 1 : 0;
  ShowOption();
  StoreAndApply();
}

void UiSettingInstance::SelectNextOption() {
  // At index 2 of three, 3 >= 3 returns before anything is stored; an empty list returns too.
  if (selectedOption + 1 >= static_cast<std::int32_t>(options.size())) return;
  ++selectedOption;
  ShowOption();
  StoreAndApply();
}

void UiSettingInstance::SelectPreviousOption() {
  if (selectedOption <= 0) return;
  --selectedOption;
  ShowOption();
  StoreAndApply();
}

void UiSettingInstance::ShowOption() {
  if (options.empty()) {
    platform::SetActive(Tick, selectedOption != 0);
  } else if (SelectedOptionLabel && selectedOption >= 0 && static_cast<std::size_t>(selectedOption) < options.size()) {
    SelectedOptionLabel->text = LanguageManager::GetLocalizedString(options[static_cast<std::size_t>(selectedOption)]);
  }
}

void UiSettingInstance::StoreAndApply() {
  platform::PreferenceStore::Default().SetInt(saveId, selectedOption);
  Apply();
}

void UiSettingInstance::Apply() {
  // With no settings manager the choice is still shown and stored, but not applied.
  if (SettingsManager* settings = SettingsManager::instance.Get().Get()) settings->ApplySetting(saveId, selectedOption);
}
