/*
 * Tells the type registry which names content may use for UI enums, components and fields, and
 * which members they fill. Abstract parts shared by several widgets are registered as records and
 * joined to the concrete components with Base. It has to run before content that names these types
 * is loaded, and a field left out here cannot be set from content.
 */
#include "platform/ui/ui_types.h"

#include "platform/object/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/pointer_calls.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"

namespace platform {

void RegisterUiTypes(TypeRegistry& r) {
  // The names carry no values, so only their position links them to the enumerators. A new
  // enumerator needs its name at the same place in this list.
  r.Enum<Canvas::RenderMode>({"ScreenSpaceOverlay", "WorldSpace"});
  r.Enum<CanvasScaler::ScaleMode>({"ConstantPixelSize", "ScaleWithScreenSize"});
  r.Enum<Image::Type>({"Simple", "Filled"});
  r.Enum<Image::FillMethod>({"Horizontal", "Vertical", "Radial360"});
  r.Enum<TextAnchor>({"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                      "LowerLeft", "LowerCenter", "LowerRight"});
  r.Enum<Slider::Direction>({"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
  r.Enum<InputField::ContentType>({"Standard", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Password"});
  r.Enum<LayoutGroup::Axis>({"Vertical", "Horizontal", "Grid"});

  // One entry of the call lists below: an object and the name of a method to run on it.
  RUBBLE_RECORD(r, MethodCall, target, method);
  RUBBLE_COMPONENT(r, RectTransform, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
  RUBBLE_COMPONENT(r, Canvas, renderMode, sortingOrder);
  RUBBLE_COMPONENT(r, CanvasScaler, uiScaleMode, scaleFactor, referenceResolution, matchWidthOrHeight);
  r.Component<RectMask>("RectMask");

  // A record and not a component, so content reaches color and raycastTarget through Image,
  // RawImage and Text.
  r.Record<Graphic>("Graphic") RUBBLE_FIELDS_(Graphic, color, raycastTarget);
  r.Component<Image>("Image").Base<Graphic>() RUBBLE_FIELDS_(Image, sprite, type, fillMethod, fillAmount);
  r.Component<RawImage>("RawImage").Base<Graphic>() RUBBLE_FIELDS_(RawImage, texture, uvRect);
  r.Component<Text>("Text").Base<Graphic>()
      RUBBLE_FIELDS_(Text, text, fontSize, alignment, wrap, shadow, shadowColor, shadowOffset);

  r.Record<Selectable>("Selectable")
      RUBBLE_FIELDS_(Selectable, interactable, targetGraphic, normalColor, highlightedColor, pressedColor,
                     disabledColor);
  // The content name onClick fills onClickCalls, the list of named methods, and not the onClick
  // event that code subscribes to.
  r.Component<Button>("Button").Base<Selectable>().Field("onClick", &Button::onClickCalls);
  RUBBLE_COMPONENT(r, PointerCalls, onDown, onUp);
  r.Component<ToggleGroup>("ToggleGroup") RUBBLE_FIELDS_(ToggleGroup, allowSwitchOff);
  // The value is bound to the member itself, so filling it from content does not pass through
  // SetIsOn.
  r.Component<Toggle>("Toggle").Base<Selectable>() RUBBLE_FIELDS_(Toggle, graphic, group)
      .Field("isOn", &Toggle::isOn_)
      .Field("onValueChanged", &Toggle::onValueChangedCalls);
  // As with the toggle, value bypasses SetValue, and the content name onValueChanged means the
  // list of named calls.
  r.Component<Slider>("Slider").Base<Selectable>()
      RUBBLE_FIELDS_(Slider, fillRect, handleRect, direction, minValue, maxValue, wholeNumbers)
          .Field("value", &Slider::value_)
          .Field("onValueChanged", &Slider::onValueChangedCalls);
  // The text is likewise stored without passing through SetText.
  r.Component<InputField>("InputField").Base<Selectable>()
      RUBBLE_FIELDS_(InputField, textComponent, placeholder, characterLimit, contentType)
          .Field("text", &InputField::text_);
  RUBBLE_COMPONENT(r, ScrollRect, content, viewport, horizontal, vertical, scrollSensitivity);
  RUBBLE_COMPONENT(r, LayoutGroup, axis, padding, spacing, stretchChildren, fitContent, cellSize, columns);
}

}  // namespace platform
