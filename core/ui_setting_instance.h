// One row of the settings screen, from the template "Ui/Setting": a checkbox or a list of options
// stepped with two arrows. It shows and applies its stored value, and stores only what the player changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/ui/text.h"

class UiSettingInstance : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> OptionName;
  platform::Ref<platform::GameObject> Checkbox;
  platform::Ref<platform::GameObject> OptionList;
  platform::Ref<platform::Text> SelectedOptionLabel;
  platform::Ref<platform::GameObject> Tick;
  // The preference key.
  std::string saveId;
  // 0 or 1 for a checkbox, the option index for a list.
  std::int32_t selectedOption = 0;
  // The option labels in English.
  std::vector<std::string> options;

  // The stored index of a list of `count` options; an index outside them (from another version of the
  // game, or a damaged file) reads as the default; nothing is written until the player changes the row.
  static std::int32_t StoredOption(std::string_view key, std::size_t count, std::int32_t defaultOption);

  void SetupSetting(std::string_view name, std::string_view identifier, bool DefaultOption);
  void SetupSetting(std::string_view name, std::string_view identifier, std::vector<std::string> options,
                    std::int32_t defaultOption);
  void OnTicked();
  // The lists stop at their ends.
  void SelectNextOption();
  void SelectPreviousOption();

 private:
  void Begin(std::string_view name, std::string_view identifier, bool checkbox);
  void ShowOption();
  void StoreAndApply();
  void Apply();
};
