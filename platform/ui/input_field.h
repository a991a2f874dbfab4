// A single-line text entry. A click focuses it; typed text goes to the focused field through the
// UI system; submitting, or pressing anywhere else, ends the edit.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/event.h"
#include "platform/object/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace platform {

class TypeRegistry;

class InputField : public Selectable, public PointerClickHandler {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password };

  Ref<Text> textComponent;  // shows the text
  Ref<Graphic> placeholder; // shown while the text is empty
  int characterLimit = 0;   // in characters; 0 for none
  ContentType contentType = ContentType::Standard;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Applies the limit and the content type, as typing would.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  // Editing while focused.
  void Type(std::string_view utf8);
  void Backspace();

  void Start() override;
  void OnDisable() override;
  void OnPointerClick(const PointerEventData& event) override;

 private:
  friend void RegisterUiTypes(TypeRegistry&);
  bool Accepts(char32_t cp, const std::string& current) const;
  std::string Filter(std::string_view typed, std::string current) const;
  void Replace(std::string text, bool notify);
  void Show();
  std::string text_;
  bool focused_ = false;
};

}  // namespace platform
