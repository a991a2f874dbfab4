/*
 * Edits pass through a filter or drop the last character, then reach Replace, which stores the
 * text, refreshes the display and raises the change event. Typing and deleting need focus and an
 * interactable field; setting text from code does not. Focus is held both here and in the UI
 * system, and the two are updated together.
 */
#include "platform/ui/input_field.h"

#include "platform/object/world.h"
#include "platform/ui/ui_system.h"
#include "platform/base/text.h"

namespace platform {
namespace {

bool IsDigit(char32_t cp) { return cp >= '0' && cp <= '9'; }
bool IsAsciiLetter(char32_t cp) { return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'); }

}  // namespace

// Judges a character as if appended to the current text, so a minus sign fits only an empty field
// and a point fits once.
bool InputField::Accepts(char32_t cp, const std::string& current) const {
  // Line breaks and other control characters never enter a single-line field.
  if (cp < 0x20 || cp == 0x7F) return false;
  switch (contentType) {
    case ContentType::IntegerNumber:
      return IsDigit(cp) || (cp == '-' && current.empty());
    case ContentType::DecimalNumber:
      return IsDigit(cp) || (cp == '-' && current.empty()) || (cp == '.' && current.find('.') == std::string::npos);
    case ContentType::Alphanumeric:
      return IsDigit(cp) || IsAsciiLetter(cp);
    case ContentType::Standard:
    case ContentType::Password:
      return true;
  }
  return false;
}

// Appends what is accepted to current, which each later check then sees: "-1.2.3" in an empty
// decimal field becomes "-1.23".
std::string InputField::Filter(std::string_view typed, std::string current) const {
  std::size_t count = text::CountCharacters(current);
  for (std::size_t pos = 0; pos < typed.size();) {
    const char32_t cp = text::DecodeNext(typed, pos);
    // With a limit of 3, typing "cde" after "ab" gives "abc". Text already over the limit is not
    // shortened.
    if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
    // Broken bytes typed in are dropped, not shown as replacement marks.
    if (cp == text::kReplacement || !Accepts(cp, current)) continue;
    text::AppendUtf8(current, cp);
    ++count;
  }
  return current;
}

void InputField::Replace(std::string text, bool notify) {
  // Unchanged text raises no event, as when every typed character was rejected.
  if (text == text_) return;
  text_ = std::move(text);
  Show();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string_view text) { Replace(Filter(text, {}), true); }

void InputField::SetTextWithoutNotify(std::string_view text) { Replace(Filter(text, {}), false); }

void InputField::Type(std::string_view utf8) {
  if (focused_ && IsInteractable()) Replace(Filter(utf8, text_), true);
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable()) return;
  std::string shorter = text_;
  // Removes a whole character, not a byte, and raises nothing when the text was already empty.
  if (text::PopLastCharacter(shorter)) Replace(std::move(shorter), true);
}

void InputField::Show() {
  if (Text* shown = textComponent.Get()) {
    // One star per character, so multi-byte characters do not lengthen the mask.
    shown->text = contentType == ContentType::Password ? std::string(text::CountCharacters(text_), '*') : text_;
  }
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  GetWorld().GetSystem<UiSystem>().SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared first, so a nested call returns early and onEndEdit fires once per edit.
  focused_ = false;
  UiSystem& ui = GetWorld().GetSystem<UiSystem>();
  // If another field has already taken the focus, it keeps it.
  if (ui.Focused() == this) ui.SetFocus(nullptr);
  onEndEdit.Invoke(text_);
}

void InputField::Start() {
  // Text present before the start is held to the same rules, without a change event.
  text_ = Filter(text_, {});
  Show();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling ends the edit, so onEndEdit fires here too.
  DeactivateInputField();
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

}  // namespace platform
