/*
 * Drives the widgets as a player would: scripted pointers are pressed, moved and released, and a
 * frame is stepped so that the UI system routes them. Other tests call setters directly to check
 * clamping and filtering. Changes are recorded by subscribers, which shows how often a widget
 * notifies as well as what it ends up with. The last tests cover calls to methods by name, which
 * need the method registry, and for content the type registry, filled first.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/method_registry.h"
#include "platform/object/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer_calls.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "platform/ui/ui_test_scene.h"
#include "platform/ui/ui_types.h"

namespace platform {
namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  // The press and the release each get a frame, so the widget sees them as separate events.
  // Positions are in screen pixels, equal to canvas units in this scene.
  void Tap(Vector2 at, int pointer = 0) {
    scene.pointers.Press(pointer, at);
    scene.Frame();
    scene.pointers.Release(pointer);
    scene.Frame();
  }
  UiTestScene scene;
};

TEST_F(WidgetsTest, SliderFollowsThePointerWithinItsRange) {
  Slider& slider = scene.WidgetWith<Slider>("Slider", {100, 100, 200, 20});
  slider.minValue = 0;
  slider.maxValue = 10;
  std::vector<float> changes;
  slider.onValueChanged.Subscribe([&](float v) { changes.push_back(v); });
  struct Case {
    bool wholeNumbers;
    float pressX;
    float dragX;
    float expected;
  };
  // The slider spans x 100 to 300 for values 0 to 10, so 20 pixels make one unit: 150 gives 2.5,
  // 250 gives 7.5 and 214 gives 5.7.
  const Case cases[] = {
      {false, 150, 250, 7.5f},
      {true, 150, 214, 6},     // 5.7 rounds to 6
      {false, 150, 900, 10},   // dragged past the end
      {false, 150, -50, 0},
  };
  for (const Case& c : cases) {
    slider.wholeNumbers = c.wholeNumbers;
    // Starts each case from a value that neither the press nor the drag produces, so both count as
    // changes.
    slider.SetValueWithoutNotify(1);
    changes.clear();
    scene.pointers.Press(0, {c.pressX, 110});
    scene.Frame();
    // With whole numbers the 2.5 under the press becomes 3.
    EXPECT_FLOAT_EQ(slider.Value(), 2.5f + (c.wholeNumbers ? 0.5f : 0));
    scene.pointers.MoveTo(0, {c.dragX, 140});  // leaving the slider vertically keeps the drag
    scene.Frame();
    scene.pointers.Release(0);
    scene.Frame();
    EXPECT_FLOAT_EQ(slider.Value(), c.expected);
    // One change for the press and one for the drag. The release adds none.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes.back(), c.expected);
  }
}

TEST_F(WidgetsTest, SliderClampsValuesAndMovesItsFillAndHandle) {
  Slider& slider = scene.WidgetWith<Slider>("Slider", {0, 0, 200, 20});
  GameObject& fill = scene.Widget("Fill", {0, 0, 0, 0}, &slider.gameObject());
  GameObject& handle = scene.Widget("Handle", {0, 0, 10, 10}, &slider.gameObject());
  slider.fillRect = fill.GetComponent<RectTransform>();
  slider.handleRect = handle.GetComponent<RectTransform>();
  // The handle is 10 wide, so with the lower-left pivot that Widget sets, its centre would end at
  // 105 instead of 100.
  slider.handleRect->pivot = {0.5f, 0.5f};
  slider.minValue = -1;
  slider.maxValue = 1;
  int changes = 0;
  slider.onValueChanged.Subscribe([&](float) { ++changes; });
  // Clamped to 1, which is the first change. Setting 1 again is silent, and NaN falls to the
  // minimum of -1, which is the second.
  slider.SetValue(5);
  EXPECT_FLOAT_EQ(slider.Value(), 1);
  slider.SetValue(1);
  slider.SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(slider.Value(), -1);
  EXPECT_EQ(changes, 2);
  // Zero is halfway from -1 to 1, so the fill ends and the handle sits at 0.5 of the width, 100 of
  // 200 pixels.
  slider.SetValue(0);
  EXPECT_FLOAT_EQ(fill.GetComponent<RectTransform>()->anchorMax.x, 0.5f);
  EXPECT_FLOAT_EQ(handle.GetComponent<RectTransform>()->anchorMin.x, 0.5f);
  EXPECT_FLOAT_EQ(handle.GetComponent<RectTransform>()->ScreenRect().Center().x, 100);
}

TEST_F(WidgetsTest, ToggleFlipsAndAGroupKeepsOneOn) {
  ToggleGroup& group = scene.canvasObject.AddComponent<ToggleGroup>();
  Toggle& a = scene.WidgetWith<Toggle>("A", {0, 0, 50, 50});
  Toggle& b = scene.WidgetWith<Toggle>("B", {100, 0, 50, 50});
  std::vector<std::string> changes;
  a.onValueChanged.Subscribe([&](bool on) { changes.push_back(on ? "a on" : "a off"); });
  b.onValueChanged.Subscribe([&](bool on) { changes.push_back(on ? "b on" : "b off"); });

  Tap({25, 25});
  Tap({25, 25});
  EXPECT_EQ(changes, (std::vector<std::string>{"a on", "a off"}));

  // The toggles were enabled before they had a group, so they are switched off and on again to be
  // enabled with it set.
  for (Toggle* t : {&a, &b}) {
    t->group = &group;
    t->SetEnabled(false);
    t->SetEnabled(true);
  }
  changes.clear();
  Tap({25, 25});
  Tap({125, 25});
  Tap({125, 25});  // the one that is on stays on without allowSwitchOff
  // Turning b on first turns a off, and a reports before b does. The third tap changes nothing and
  // so reports nothing.
  EXPECT_EQ(changes, (std::vector<std::string>{"a on", "a off", "b on"}));
  EXPECT_TRUE(b.IsOn());
  // With this set, tapping the toggle that is on leaves the group with none on.
  group.allowSwitchOff = true;
  Tap({125, 25});
  EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(WidgetsTest, InputFieldEditsWithinItsLimitAndEndsEditOnce) {
  InputField& field = scene.WidgetWith<InputField>("Name", {0, 0, 300, 40});
  GameObject& label = scene.Widget("Label", {0, 0, 300, 40}, &field.gameObject());
  Text& shown = label.AddComponent<Text>();
  // Lets presses pass through the label to the field behind it.
  shown.raycastTarget = false;
  field.textComponent = &shown;
  field.characterLimit = 5;
  std::vector<std::string> changes;
  std::vector<std::string> ends;
  field.onValueChanged.Subscribe([&](const std::string& t) { changes.push_back(t); });
  field.onEndEdit.Subscribe([&](const std::string& t) { ends.push_back(t); });

  scene.ui().TypeText("ignored");  // not focused yet
  Tap({10, 10});
  EXPECT_TRUE(field.IsFocused());
  scene.ui().TypeText("Иван");
  // Four letters are already there, so only the first of these fits the limit of 5 and the rest is
  // dropped.
  scene.ui().TypeText("ов!");  // Cyrillic letters count as one character each
  // Neither the malformed byte nor the line break may alter the text or raise a change.
  scene.ui().TypeText("\xff\n");
  EXPECT_EQ(field.GetText(), "Ивано");
  scene.ui().PressEditKey(EditKey::Backspace);
  EXPECT_EQ(shown.text, "Иван");
  scene.ui().PressEditKey(EditKey::Submit);
  // The first submit ended the edit, so this one finds no focused field and onEndEdit is not
  // raised again.
  scene.ui().PressEditKey(EditKey::Submit);
  // Input that leaves the text as it was does not appear here.
  EXPECT_EQ(changes, (std::vector<std::string>{"Иван", "Ивано", "Иван"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"Иван"}));

  // Pressing elsewhere ends the edit too.
  Tap({10, 10});
  // This point is outside the field, which covers 300 x 40 from the corner.
  Tap({500, 500});
  EXPECT_FALSE(field.IsFocused());
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(WidgetsTest, InputFieldContentTypes) {
  InputField& field = scene.WidgetWith<InputField>("Field", {0, 0, 300, 40});
  struct Case {
    InputField::ContentType type;
    const char* typed;
    const char* kept;
  };
  // A minus is kept only at the front and a decimal point only once. The alphanumeric type drops
  // the blank, the underscore and the Cyrillic letter.
  const Case cases[] = {
      {InputField::ContentType::Standard, "a b-1.5", "a b-1.5"},
      {InputField::ContentType::IntegerNumber, "-12-3.4x", "-1234"},
      {InputField::ContentType::DecimalNumber, "-1.2.3", "-1.23"},
      {InputField::ContentType::Alphanumeric, "ab 1_Я", "ab1"},
  };
  for (const Case& c : cases) {
    field.contentType = c.type;
    // SetText applies the content type's filter, so no focus or typing is needed here.
    field.SetText(c.typed);
    EXPECT_EQ(field.GetText(), c.kept) << c.typed;
  }
}

TEST_F(WidgetsTest, ScrollRectMovesItsContentWithinBounds) {
  ScrollRect& scroll = scene.WidgetWith<ScrollRect>("Scroll", {100, 100, 200, 200});
  scroll.gameObject().AddComponent<RectMask>();
  scroll.horizontal = false;
  GameObject& content = scene.Widget("Content", {0, 0, 200, 600}, &scroll.gameObject());
  RectTransform& rect = *content.GetComponent<RectTransform>();
  // Hangs the content from the top-left corner of the view, so an offset of zero shows its top,
  // which is the normalized position 1.
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 1};
  rect.anchoredPosition = {0, 0};
  scroll.content = &rect;
  EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 1);

  scene.pointers.Press(0, {200, 200});
  scene.Frame();
  // The content is 600 high in a view of 200, which leaves 400 to scroll. Dragging up by 100 uses
  // a quarter of it, and 1 becomes 0.75.
  scene.pointers.MoveTo(0, {220, 300});
  scene.Frame();
  EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 0.75f);
  EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 0);  // horizontal scrolling is off
  // Far more than the remaining distance, so the position stops at the bottom end, 0.
  scene.pointers.MoveTo(0, {220, 2000});
  scene.Frame();
  scene.pointers.Release(0);
  scene.Frame();
  EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 0);

  scroll.SetNormalizedPosition({0, 0.5f});
  scene.pointers.MoveTo(PointerSample::kMouse, {200, 200});
  // One wheel step up moves the content by 20 of the 400 units, towards the top.
  scene.pointers.Scroll(PointerSample::kMouse, {0, 1});
  scene.Frame();
  EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 0.5f + 20.0f / 400);
}

// Records what the named calls deliver. The held counter goes up and down, so it is 0 again only
// when presses and releases balance.
struct MenuActions : Behaviour {
  int started = 0;
  int held = 0;
  int touched = 0;
  std::vector<bool> music;
  std::vector<float> volumes;
  void StartGame() { ++started; }
  void Hold() { ++held; }
  void LetGo() { --held; }
  void Touched() { ++touched; }
  void SetMusic(bool on) { music.push_back(on); }
  void SetVolume(float volume) { volumes.push_back(volume); }
};

TEST(PointerCallsTest, RunOnPressAndOnReleaseAlsoOffTheObject) {
  // Calls look methods up by these names, so they must be registered before the pointer is
  // pressed.
  MethodRegistry::Instance().Add("Hold", &MenuActions::Hold);
  MethodRegistry::Instance().Add("LetGo", &MenuActions::LetGo);
  UiTestScene scene;
  MenuActions& actions = scene.canvasObject.AddComponent<MenuActions>();
  PointerCalls& pedal = scene.WidgetWith<PointerCalls>("Pedal", {100, 100, 80, 80});
  pedal.onDown.push_back({&scene.canvasObject, "Hold"});
  pedal.onUp.push_back({&scene.canvasObject, "LetGo"});

  scene.pointers.Press(3, {120, 120});
  scene.Frame();
  EXPECT_EQ(actions.held, 1);
  // The pedal covers 100 to 180 on both axes, so the pointer is now well off it. Leaving does not
  // count as letting go.
  scene.pointers.MoveTo(3, {400, 400});
  scene.Frame();
  EXPECT_EQ(actions.held, 1);
  // The release still reaches the pedal, because it goes to the object that was pressed and not to
  // what lies under the pointer.
  scene.pointers.Release(3);
  scene.Frame();
  EXPECT_EQ(actions.held, 0);
  scene.pointers.Press(4, {20, 20});  // beside the pedal
  scene.Frame();
  EXPECT_EQ(actions.held, 0);
}

TEST(UiContentTest, ButtonCallsAMethodNamedInContent) {
  RegisterUiTypes(TypeRegistry::Instance());
  TypeRegistry::Instance().Component<MenuActions>("MenuActions");
  MethodRegistry::Instance().Add("StartGame", &MenuActions::StartGame);
  EXPECT_TRUE(MethodRegistry::Instance().Has<MenuActions>("StartGame"));
  EXPECT_FALSE(MethodRegistry::Instance().Has<MenuActions>("NoSuchMethod"));

  // The process id keeps test runs at the same time from sharing a directory.
  auto root = std::filesystem::temp_directory_path() / ("rubble_ui_content_test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "templates/Ui");
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is read.
  std::ofstream(root / "templates/Ui/Menu.json") << R"({
    "name": "Menu",
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "MenuActions"}],
    "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                             "sizeDelta": [100, 50]}},
        {"type": "Image", "fields": {"color": "#336699"}},
        {"type": "Button", "fields": {"onClick": [{"target": ".", "method": "StartGame"},
                                                  {"target": ".", "method": "NoSuchMethod"}]}}]}
    ]})";
  // The content root is shared by the whole process, so it is kept here and put back for the tests
  // that follow.
  const auto previousRoot = Content::Root();
  Content::SetRoot(root);
  // Drops what was loaded under the previous root, so that the menu is read from the new one.
  Content::ClearCache();
  {
    // The inner block destroys the world before the root is restored and the directory removed.
    UiTestScene scene;
    LogCapture log;
    GameObject* menu = Content::Instantiate(scene.world, "Ui/Menu");
    ASSERT_NE(menu, nullptr);
    scene.pointers.Press(0, {50, 25});
    // Pressed and released before a single frame, which must still count as one click. The point
    // is the middle of the 100 x 50 button.
    scene.pointers.Release(0);
    scene.Frame();
    EXPECT_EQ(menu->GetComponent<MenuActions>()->started, 1);
    // The missing method costs one warning and does not keep StartGame from running.
    EXPECT_EQ(log.Count(LogLevel::Warning, "NoSuchMethod"), 1);
  }
  Content::SetRoot(previousRoot);
  Content::ClearCache();
  std::filesystem::remove_all(root);
}

// A method of the value's type takes it; one without arguments ignores it; one of another type is
// not called.
TEST(UiContentTest, ToggleAndSliderCallMethodsWithTheirNewValue) {
  RegisterUiTypes(TypeRegistry::Instance());
  MethodRegistry::Instance().Add("SetMusic", &MenuActions::SetMusic);
  MethodRegistry::Instance().Add("SetVolume", &MenuActions::SetVolume);
  MethodRegistry::Instance().Add("Touched", &MenuActions::Touched);
  UiTestScene scene;
  MenuActions& actions = scene.canvasObject.AddComponent<MenuActions>();
  Toggle& toggle = scene.WidgetWith<Toggle>("Music", {0, 0, 50, 50});
  Slider& slider = scene.WidgetWith<Slider>("Volume", {100, 0, 200, 20});
  // Raises the upper end so that the value 3 set below is not clamped.
  slider.maxValue = 10;
  // Both widgets get the same three calls, so each meets one method of its own type, one of the
  // other's and one without arguments.
  for (const char* method : {"SetMusic", "SetVolume", "Touched"}) {
    toggle.onValueChangedCalls.push_back({&scene.canvasObject, method});
    slider.onValueChangedCalls.push_back({&scene.canvasObject, method});
  }
  LogCapture log;
  toggle.SetIsOn(true);
  // Changes the state without running the calls, so music holds only the true from before.
  toggle.SetIsOnWithoutNotify(false);
  slider.SetValue(3);
  EXPECT_EQ(actions.music, std::vector<bool>{true});
  EXPECT_EQ(actions.volumes, std::vector<float>{3});
  // One call from the toggle and one from the slider.
  EXPECT_EQ(actions.touched, 2);
  EXPECT_EQ(log.Count(LogLevel::Warning, "SetVolume"), 1) << "the toggle's bool finds no method of a bool";
}

}  // namespace
}  // namespace platform
