// The stick, the look pad and the button relay, driven by fingers through the input and UI path.
#include <gtest/gtest.h>

#include "core/core_types.h"
#include "core/finger_id.h"
#include "core/fixed_joystick.h"
#include "core/fixed_touch_field.h"
#include "core/touch_field_passtrough.h"
#include "platform/base/log.h"
#include "platform/input/scripted_input.h"
#include "platform/input/ui_input_bridge.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::Vector2;

// A canvas of 800 x 600 units on a 1600 x 1200 screen, so one unit is two pixels: the stick's base
// is 200 units wide with its centre at (300, 300) pixels, the look pad covers the right half of the
// screen and a button with the relay sits on the pad.
struct TouchScene {
  // The stick's corner is at 50 units and it is 200 wide, so its centre is at 150 units, which is
  // 300 pixels on both axes.
  static constexpr Vector2 kStickCentre{300, 300};
  static constexpr float kRadiusPixels = 200;
  // The pad starts at 400 units, or 800 pixels, so this point is on it. It is clear of the button,
  // which spans 1200 to 1400 pixels across and 500 to 700 up.
  static constexpr Vector2 kOnPad{1000, 300};
  static constexpr Vector2 kOnButton{1300, 600};

  platform::World world{"touch"};
  // Member order matters: the world must exist before the scope that makes it current, and both
  // come before the script and the objects built from the world.
  platform::World::Scope scope{world};
  platform::ScriptedInput script{world.GetSystem<platform::InputSystem>()};
  platform::GameObject& canvasObject = world.CreateGameObject("Canvas");
  FixedJoystick* stick = nullptr;
  platform::RectTransform* handle = nullptr;
  FixedTouchField* pad = nullptr;
  platform::Text* readout = nullptr;
  platform::GameObject* button = nullptr;
  TouchFieldPasstrough* relay = nullptr;

  TouchScene() {
    canvasObject.AddComponent<platform::RectTransform>();
    canvasObject.AddComponent<platform::Canvas>();
    canvasObject.AddComponent<platform::CanvasScaler>().referenceResolution = {800, 600};
    world.GetSystem<platform::UiSystem>().SetScreenSize({1600, 1200});
    world.GetSystem<platform::UiInputBridge>();

    platform::GameObject& stickObject = Widget("Stick", {50, 50}, {200, 200}, canvasObject);
    stick = &stickObject.AddComponent<FixedJoystick>();
    // Authored off centre: starting the stick centres the base's pivot and the knob.
    platform::GameObject& base = Widget("Background", {0, 0}, {200, 200}, stickObject);
    // Widget leaves the pivot in the corner, so with anchors at the stick's middle the base first
    // spans 300 to 700 pixels. Once its pivot is centred it spans 100 to 500, around kStickCentre.
    base.GetComponent<platform::RectTransform>()->anchorMin = {0.5f, 0.5f};
    base.GetComponent<platform::RectTransform>()->anchorMax = {0.5f, 0.5f};
    base.AddComponent<platform::Image>();
    platform::GameObject& knob = Widget("Handle", {7, 7}, {60, 60}, base);
    // The base's image takes the press and the stick, its parent, handles it; the knob must not
    // catch touches in between.
    knob.AddComponent<platform::Image>().raycastTarget = false;
    stick->background = base.GetComponent<platform::RectTransform>();
    handle = knob.GetComponent<platform::RectTransform>();
    stick->handle = handle;

    platform::GameObject& padObject = Widget("LookPad", {400, 0}, {400, 600}, canvasObject);
    padObject.AddComponent<platform::Image>();
    pad = &padObject.AddComponent<FixedTouchField>();
    readout = &Widget("Readout", {0, 0}, {200, 100}, padObject).AddComponent<platform::Text>();
    // The text lies over the pad's lower left corner and would otherwise take presses meant for
    // the pad.
    readout->raycastTarget = false;
    // Starts red so that a later check for white proves the pad has set the colour.
    readout->color = {1, 0, 0, 1};
    pad->DebugText = readout;

    // A sibling of the pad, not a child, so a press on the button reaches the pad only through the
    // relay.
    button = &Widget("Fire", {600, 250}, {100, 100}, canvasObject);
    button->AddComponent<platform::Image>();
    button->AddComponent<platform::Button>();
    relay = &button->AddComponent<TouchFieldPasstrough>();
    relay->touchfield = pad;
  }

  // Anchors and pivot all sit in the lower left corner, so `at` is the offset in canvas units
  // between the parent's corner and the widget's. Callers that need another layout change the
  // anchors or pivot afterwards.
  platform::GameObject& Widget(const std::string& name, Vector2 at, Vector2 size, platform::GameObject& parent) {
    platform::GameObject& o = world.CreateGameObject(name, &parent.transform());
    auto& r = o.AddComponent<platform::RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = at;
    r.sizeDelta = size;
    return o;
  }

  void Frame(int n = 1) { world.StepFrames(n); }
  // Pixels from the base's centre, in units of its radius.
  static Vector2 AtStick(Vector2 offset) { return kStickCentre + offset * kRadiusPixels; }
};

TEST(TouchControls, StickReportsTheFingerAsItsSettingsShapeIt) {
  // The finger's offset is first cut to length 1. Dead zone and axis choice then affect both the
  // reading and the knob, while snapping changes only the reading: finger (0.1, -0.5) with snapped
  // x reads (0, -0.5), yet the knob stands at (10, -50).
  struct Case {
    const char* what;
    AxisOptions axis;
    float deadZone;
    float handleRange;
    bool snapX, snapY;
    Vector2 finger;  // from the centre, in radii
    Vector2 expected;
    // The base's radius is 100 units. Finger (-3, 4) has length 5 and becomes (-0.6, 0.8); with a
    // handle range of 0.5 the knob stops at (-30, 40).
    Vector2 knob;  // canvas units from the base's centre
  };
  // With a dead zone of 0.2, an offset of 0.15 reads 0 and 0.25 reads 0.25 in full. With both axes
  // on, snapping goes by the angle: (-0.4, 0.4) is diagonal enough for a full -1, but (0.1, -0.5)
  // is only about 11 degrees off vertical and gives 0 on x.
  const Case cases[] = {
      {"inside the base", AxisOptions::Both, 0, 1, false, false, {0.5f, 0.25f}, {0.5f, 0.25f}, {50, 25}},
      {"beyond the base keeps length 1", AxisOptions::Both, 0, 1, false, false, {3, 4}, {0.6f, 0.8f}, {60, 80}},
      {"knob stops at its range", AxisOptions::Both, 0, 0.5f, false, false, {-3, 4}, {-0.6f, 0.8f}, {-30, 40}},
      {"inside the dead zone", AxisOptions::Both, 0.2f, 1, false, false, {0.15f, 0}, {0, 0}, {0, 0}},
      {"a negative dead zone counts as its size", AxisOptions::Both, -0.2f, 1, false, false, {0, -0.15f}, {0, 0},
       {0, 0}},
      {"past the dead zone is not rescaled", AxisOptions::Both, 0.2f, 1, false, false, {0.25f, 0}, {0.25f, 0},
       {25, 0}},
      {"horizontal only", AxisOptions::Horizontal, 0, 1, false, false, {0.3f, 0.6f}, {0.3f, 0}, {30, 0}},
      {"vertical only", AxisOptions::Vertical, 0, 1, false, false, {0.3f, 0.6f}, {0, 0.6f}, {0, 60}},
      {"snapped x, straight up", AxisOptions::Both, 0, 1, true, false, {0, 0.5f}, {0, 0.5f}, {0, 50}},
      {"snapped x, 45 degrees", AxisOptions::Both, 0, 1, true, false, {-0.4f, 0.4f}, {-1, 0.4f}, {-40, 40}},
      {"snapped x, nearly down", AxisOptions::Both, 0, 1, true, false, {0.1f, -0.5f}, {0, -0.5f}, {10, -50}},
      {"snapped y, nearly sideways", AxisOptions::Both, 0, 1, false, true, {0.5f, 0.1f}, {0.5f, 0}, {50, 10}},
      {"snapped y, steeply down", AxisOptions::Both, 0, 1, false, true, {0.3f, -0.4f}, {0.3f, -1}, {30, -40}},
      {"snapped on one axis is its sign", AxisOptions::Horizontal, 0, 1, true, true, {0.2f, 0.6f}, {1, 0}, {20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case, so no held finger or setting carries over from the one before.
    TouchScene scene;
    scene.stick->axisOptions = c.axis;
    scene.stick->deadZone = c.deadZone;
    scene.stick->handleRange = c.handleRange;
    scene.stick->snapX = c.snapX;
    scene.stick->snapY = c.snapY;
    scene.Frame();
    scene.script.TouchDown(3, TouchScene::kStickCentre);
    // The last argument delays the move by one frame, so press and drag arrive in separate frames;
    // hence the two frames stepped below.
    scene.script.TouchMove(3, TouchScene::AtStick(c.finger), 1);
    scene.Frame(2);
    EXPECT_EQ(Joystick::JoystickPointerId.Get(), 3);
    EXPECT_NEAR(scene.stick->Horizontal(), c.expected.x, 1e-5f);
    EXPECT_NEAR(scene.stick->Vertical(), c.expected.y, 1e-5f);
    EXPECT_NEAR(scene.handle->anchoredPosition.x, c.knob.x, 1e-3f);
    EXPECT_NEAR(scene.handle->anchoredPosition.y, c.knob.y, 1e-3f);
    // This bounds the raw input, not the snapped reading: (-1, 0.4) is about 1.08 long and still
    // correct.
    EXPECT_LE(glm::length(scene.stick->input), 1.0f + 1e-6f);
  }
}

TEST(TouchControls, StickCentresItsKnobAndLetsGoOnRelease) {
  TouchScene scene;
  scene.Frame();
  EXPECT_EQ(Joystick::instance.Get(), scene.stick);
  // The knob was authored with a corner pivot at (7, 7), so these values can only come from the
  // stick's start.
  EXPECT_EQ(scene.handle->pivot, Vector2(0.5f, 0.5f));
  EXPECT_EQ(scene.handle->anchoredPosition, Vector2(0, 0));
  // A press alone moves the stick, before any drag.
  scene.script.TouchDown(1, TouchScene::AtStick({-0.5f, 0}));
  scene.Frame();
  EXPECT_NEAR(scene.stick->Horizontal(), -0.5f, 1e-5f);
  scene.script.TouchUp(1);
  scene.Frame();
  // -1 means that no finger holds the stick; the look pad uses the same value.
  EXPECT_EQ(Joystick::JoystickPointerId.Get(), -1);
  EXPECT_EQ(scene.stick->Direction(), Vector2(0, 0));
  EXPECT_EQ(scene.handle->anchoredPosition, Vector2(0, 0));
}

TEST(TouchControls, TwoFingersEachKeepTheirOwnControl) {
  TouchScene scene;
  scene.Frame();
  scene.script.TouchDown(1, TouchScene::kStickCentre);
  scene.script.TouchDown(2, TouchScene::kOnPad);
  scene.Frame();
  EXPECT_EQ(Joystick::JoystickPointerId.Get(), 1);
  EXPECT_EQ(FixedTouchField::PointerId.Get(), 2);

  scene.script.TouchMove(2, TouchScene::kOnPad + Vector2(30, -12));
  scene.Frame();
  // The drag is the finger's movement in this frame, in screen pixels and not in canvas units.
  EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(30, -12));
  EXPECT_EQ(scene.stick->Direction(), Vector2(0, 0));

  // The stick's finger slides over the pad: it stays the stick's and the pad's drag stays its own.
  scene.script.TouchMove(1, TouchScene::kOnPad + Vector2(0, 100));
  scene.Frame();
  // Finger 2 did not move in this frame, so any drag here would have come from finger 1 crossing
  // the pad.
  EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(0, 0));
  EXPECT_EQ(FixedTouchField::PointerId.Get(), 2);
  // Finger 1 is now (700, 100) pixels from the centre, or (3.5, 0.5) radii, so the stick is still
  // held and at full length.
  EXPECT_NEAR(glm::length(scene.stick->input), 1, 1e-5f);
  EXPECT_EQ(scene.readout->text, "Tf: 2\nJs: 1\nTouchCnt: 2");
  EXPECT_EQ(scene.readout->color, platform::Color(1, 1, 1, 1));
  EXPECT_EQ(scene.pad->jstickPointer, 1);
  EXPECT_EQ(scene.pad->cameraPointer, 2);
}

TEST(TouchControls, ControlsRefuseTheOthersFinger) {
  TouchScene scene;
  scene.Frame();
  // A press by the finger that holds the stick, as the look pad would receive it.
  scene.script.TouchDown(1, TouchScene::kStickCentre);
  scene.Frame();
  // Built by hand and passed straight to the pad, because the UI path would send a press at this
  // position to the stick.
  platform::PointerEventData stickFinger;
  stickFinger.pointerId = 1;
  stickFinger.position = TouchScene::kStickCentre;
  scene.pad->OnPointerDown(stickFinger);
  EXPECT_FALSE(scene.pad->Pressed);
  EXPECT_EQ(FixedTouchField::PointerId.Get(), -1);
  // This release and the press below fall in the same frame, so the stick is free when finger 2
  // tries it. Only the pad's hold on that finger can be the reason for the refusal.
  scene.script.TouchUp(1);

  // The finger that holds the pad, pressing the stick.
  scene.script.TouchDown(2, TouchScene::kOnPad);
  scene.Frame();
  platform::PointerEventData padFinger;
  padFinger.pointerId = 2;
  // This is (400, 400) pixels, where no touch lies, so a lookup with FingerIdOf falls back to
  // pointer id 2. Had the stick accepted the press, it would read (0.5, 0.5) instead of zero.
  padFinger.position = TouchScene::AtStick({0.5f, 0.5f});
  scene.stick->OnPointerDown(padFinger);
  EXPECT_EQ(Joystick::JoystickPointerId.Get(), -1);
  EXPECT_EQ(scene.stick->Direction(), Vector2(0, 0));
}

TEST(TouchControls, LookPadHoldsOneFingerAtATime) {
  TouchScene scene;
  scene.Frame();
  scene.script.TouchDown(2, TouchScene::kOnPad);
  scene.script.TouchDown(4, TouchScene::kOnPad + Vector2(200, 0), 1);
  scene.Frame(2);
  EXPECT_EQ(FixedTouchField::PointerId.Get(), 2);

  // In the first frame only finger 4 moves, by 50 pixels; in the second it lifts while finger 2
  // moves by 5. The two frames thus test the second finger's drag and its release separately.
  scene.script.TouchMove(4, TouchScene::kOnPad + Vector2(250, 0));
  scene.script.TouchUp(4, 1);
  scene.script.TouchMove(2, TouchScene::kOnPad + Vector2(0, 5), 1);
  scene.Frame();
  EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(0, 0)) << "the second finger turns nothing";
  scene.Frame();
  EXPECT_TRUE(scene.pad->Pressed) << "lifting the second finger keeps the first";
  EXPECT_EQ(FixedTouchField::PointerId.Get(), 2);
  EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(0, 5));
}

TEST(TouchControls, TouchDistIsZeroInEveryFrameThePadIsFree) {
  TouchScene scene;
  std::vector<Vector2> seen;
  // Samples the drag once after each frame, so entry i of seen belongs to frame i and a stale
  // value cannot slip by.
  auto frame = [&] {
    scene.Frame();
    seen.push_back(FixedTouchField::TouchDist);
  };
  frame();
  scene.script.TouchDown(1, TouchScene::kStickCentre);  // a finger elsewhere moves
  frame();
  scene.script.TouchMove(1, TouchScene::AtStick({0.5f, 0}));
  frame();
  scene.script.TouchDown(2, TouchScene::kOnPad);
  frame();
  scene.script.TouchMove(2, TouchScene::kOnPad + Vector2(8, 0));
  frame();
  scene.script.TouchMove(2, TouchScene::kOnPad + Vector2(9, 4));
  frame();
  scene.script.TouchUp(2);
  frame();
  scene.script.TouchMove(1, TouchScene::AtStick({0, 0.5f}));
  frame();
  // The press itself gives no drag. The next two frames give (8, 0) and then (9, 4) - (8, 0) = (1,
  // 4), as each is measured from the frame before. After the release, the stick's finger moves and
  // adds nothing.
  const std::vector<Vector2> expected{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {8, 0}, {1, 4}, {0, 0}, {0, 0}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(scene.pad->Pressed);

  // Held by a finger the frame's touches do not list: no drag rather than a jump back to the corner.
  scene.pad->Pressed = true;
  FixedTouchField::PointerId = 7;
  // Not zero on purpose: if the missing touch were read as (0, 0), the drag would come out as
  // (-50, -50).
  scene.pad->PointerOld = {50, 50};
  scene.Frame();
  EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(0, 0));
}

TEST(TouchControls, HiddenRelayButtonReleasesThePad) {
  TouchScene scene;
  int clicks = 0;
  scene.button->GetComponent<platform::Button>()->onClick.Subscribe([&] { ++clicks; });
  scene.Frame();
  // Tapped normally, the button clicks and the pad lets go with it.
  scene.script.TouchDown(2, TouchScene::kOnButton);
  scene.Frame();
  EXPECT_EQ(FixedTouchField::PointerId.Get(), 2);
  scene.script.TouchUp(2);
  scene.Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(scene.pad->Pressed);

  // Held, the thumb on the button turns the camera; hiding the button releases the pad.
  scene.script.TouchDown(3, TouchScene::kOnButton);
  scene.script.TouchMove(3, TouchScene::kOnButton + Vector2(-6, 2), 1);
  scene.Frame(2);
  EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(-6, 2));
  scene.button->SetActive(false);
  // Checked before another frame is stepped, so the release has to happen within SetActive itself.
  EXPECT_FALSE(scene.pad->Pressed);
  EXPECT_EQ(FixedTouchField::PointerId.Get(), -1);
  // The finger is still down and moves a further 14 pixels to the left, but the pad no longer
  // follows it.
  scene.script.TouchMove(3, TouchScene::kOnButton + Vector2(-20, 2));
  scene.Frame();
  EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(0, 0));
  scene.script.TouchUp(3);
  scene.Frame();
  // The count is still the one from the first tap: lifting the finger over the hidden button is no
  // click.
  EXPECT_EQ(clicks, 1);
}

TEST(TouchControls, AReleasedButtonLeavesAPadHeldLaterByTheSameFingerIdAlone) {
  TouchScene scene;
  scene.Frame();
  scene.script.TouchDown(2, TouchScene::kOnButton);
  scene.Frame();
  scene.script.TouchUp(2);
  scene.Frame();
  // Finger ids are reused: the next thumb on the pad may carry the button's old id.
  scene.script.TouchDown(2, TouchScene::kOnPad);
  scene.Frame();
  ASSERT_TRUE(scene.pad->Pressed);
  // The relay must have forgotten finger 2 when the button was released. If it still held the id,
  // hiding the button would take the pad from the new thumb.
  scene.button->SetActive(false);
  EXPECT_TRUE(scene.pad->Pressed);
  EXPECT_EQ(FixedTouchField::PointerId.Get(), 2);
}

TEST(TouchControls, AHiddenRelayButtonReleasesThePadFromTheFingerThatPressedIt) {
  {
    SCOPED_TRACE("the mouse, which emulates one finger");
    TouchScene scene;
    scene.Frame();
    scene.script.MoveMouse(TouchScene::kOnButton);
    scene.script.PressMouse();
    scene.Frame();
    // The pad holds the emulated finger's id, so a later release has to name that id to match.
    ASSERT_EQ(FixedTouchField::PointerId.Get(), platform::InputSystem::kEmulatedFingerId);
    // Moves the pointer off the spot where it pressed. A search for a touch at the press position
    // would now find none, so the finger must be remembered from the press.
    scene.script.MoveMouse(TouchScene::kOnButton + Vector2(-40, 10));
    scene.Frame();
    EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(-40, 10));
    scene.button->SetActive(false);
    EXPECT_FALSE(scene.pad->Pressed);
    EXPECT_EQ(FixedTouchField::PointerId.Get(), -1);
    scene.script.ReleaseMouse();
    scene.Frame();
    // The next drag on the stick moves the player and turns nothing.
    scene.script.MoveMouse(TouchScene::kStickCentre);
    scene.script.PressMouse();
    scene.script.MoveMouse(TouchScene::AtStick({0.5f, 0}), 1);
    scene.Frame(2);
    EXPECT_NEAR(scene.stick->Horizontal(), 0.5f, 1e-5f);
    EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(0, 0));
    EXPECT_FALSE(scene.pad->Pressed);
  }
  {
    SCOPED_TRACE("two fingers, the stick's sliding onto the button's press position");
    TouchScene scene;
    scene.Frame();
    scene.script.TouchDown(3, TouchScene::kOnButton);
    scene.script.TouchDown(5, TouchScene::kStickCentre);
    scene.Frame();
    ASSERT_EQ(FixedTouchField::PointerId.Get(), 3);
    scene.script.TouchMove(3, TouchScene::kOnButton + Vector2(-150, 0));
    // Finger 5 now lies exactly where finger 3 pressed the button. Looking the finger up by that
    // position would give 5, so the pad would not be released from finger 3.
    scene.script.TouchMove(5, TouchScene::kOnButton);
    scene.Frame();
    scene.button->SetActive(false);
    EXPECT_FALSE(scene.pad->Pressed);
    EXPECT_EQ(FixedTouchField::PointerId.Get(), -1);
    // Releasing the pad must leave the stick with its own finger.
    EXPECT_EQ(Joystick::JoystickPointerId.Get(), 5);
    // Finger 3 is still down and moves another 20 pixels, which must no longer count as a drag.
    scene.script.TouchMove(3, TouchScene::kOnButton + Vector2(-170, 0));
    scene.Frame();
    EXPECT_EQ(FixedTouchField::TouchDist.Get(), Vector2(0, 0));
  }
}

// A stick whose base follows the finger, as derived sticks do.
struct FloatingStick : Joystick {
  using Joystick::ScreenPointToAnchoredPosition;
};

TEST(TouchControls, ScreenPointToAnchoredPositionPutsTheBackgroundOnThePoint) {
  struct Case {
    Vector2 basePivot;
    Vector2 backgroundAnchor;
  } cases[] = {{{0, 0}, {0.5f, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}}, {{1, 0}, {0, 1}}};
  for (const Case& c : cases) {
    // Labels the cases 5, 5.5 and 1, which is enough to tell them apart in a failure message.
    SCOPED_TRACE(c.basePivot.x + 10 * c.backgroundAnchor.x);
    TouchScene scene;
    platform::GameObject& object = scene.Widget("Floating", {200, 100}, {200, 120}, scene.canvasObject);
    object.GetComponent<platform::RectTransform>()->pivot = c.basePivot;
    FloatingStick& stick = object.AddComponent<FloatingStick>();
    platform::GameObject& base = scene.Widget("Base", {0, 0}, {80, 80}, object);
    auto& background = *base.GetComponent<platform::RectTransform>();
    // The anchor decides where the anchored position is measured from, so the same screen point
    // needs a different result in each case.
    background.anchorMin = background.anchorMax = c.backgroundAnchor;
    stick.background = &background;
    stick.handle = scene.Widget("Knob", {0, 0}, {20, 20}, base).GetComponent<platform::RectTransform>();
    scene.Frame();
    // The second point is converted after the background has moved to the first, so the result
    // must not depend on where the background stands.
    for (const Vector2 point : {Vector2(500, 300), Vector2(410, 260)}) {
      background.anchoredPosition = stick.ScreenPointToAnchoredPosition(point);
      // Goes back from the background's own origin to screen pixels, which tests the conversion as
      // a round trip.
      const Vector2 at = background.LocalToScreen({0, 0});
      EXPECT_NEAR(at.x, point.x, 1e-3f);
      EXPECT_NEAR(at.y, point.y, 1e-3f);
    }
  }
}

TEST(TouchControls, TheLookPadsDebugMarkersAreAuthoredAndCopied) {
  // Clone works through the type registry, so the core types have to be registered before the pad
  // is copied.
  RegisterCoreTypes(platform::TypeRegistry::Instance());
  TouchScene scene;
  platform::GameObject& marker = scene.Widget("Marker", {0, 0}, {10, 10}, scene.pad->gameObject());
  scene.pad->debugPointer = {marker.transform()};
  platform::GameObject& copy =
      platform::TypeRegistry::Instance().Clone(scene.world, scene.pad->gameObject(), &scene.canvasObject.transform());
  const auto& markers = copy.GetComponent<FixedTouchField>()->debugPointer;
  ASSERT_EQ(markers.size(), 1u);
  // The marker is a child of the pad and is copied with it, so the copied reference must lead to
  // the copy's own child and not to the original marker.
  EXPECT_EQ(markers[0].Get(), copy.transform().Find("Marker"));
}

TEST(TouchControls, MisplacedControlsLogAndCarryOn) {
  platform::World world("loose");
  platform::World::Scope scope(world);
  platform::LogCapture log;
  platform::GameObject& loose = world.CreateGameObject("Stick");
  loose.AddComponent<platform::RectTransform>();
  Joystick& stick = loose.AddComponent<Joystick>();
  TouchFieldPasstrough& relay = loose.AddComponent<TouchFieldPasstrough>();
  world.StepFrames(1);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "The Joystick is not placed inside a canvas"), 1);
  // The handlers are called directly, since the object is outside any canvas and the relay has no
  // pad to pass the press to.
  platform::PointerEventData press;
  press.pointerId = 0;
  press.position = {10, 10};
  stick.OnPointerDown(press);
  stick.OnPointerUp(press);
  relay.OnPointerDown(press);
  relay.OnPointerUp(press);
  // Hiding the object also takes the relay through its release on disable, here with no pad set.
  loose.SetActive(false);
  EXPECT_EQ(stick.Direction(), Vector2(0, 0));
  // Press, release and hiding all meet the missing pad, but the warning appears only once.
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "has no touch field"), 1);
}

TEST(TouchControls, FingerIdComesFromTheTouchAtTheEventsPosition) {
  // Touches 6 and 7 share a point, so the order of the list decides between them.
  const std::vector<platform::Touch> touches{{5, {100, 100}}, {6, {200, 50}}, {7, {200, 50}}};
  struct Case {
    Vector2 position;
    int pointerId;
    int expected;
  };
  // A touch at the event's position wins over the pointer's id. As a float, 200.000001 rounds to
  // 200 and so meets touch 6, while 200.01 meets none and keeps id 9.
  const Case cases[] = {
      {{100, 100}, -1, 5},     // a mouse emulating finger 5
      {{200, 50}, 9, 6},       // the first of two touches at one point
      {{200.000001f, 50}, 9, 6},
      {{200.01f, 50}, 9, 9},   // no touch there: the pointer's own id
  };
  for (const Case& c : cases) {
    platform::PointerEventData e;
    e.pointerId = c.pointerId;
    e.position = c.position;
    EXPECT_EQ(FingerIdOf(touches, e), c.expected) << c.position.x;
  }
  platform::PointerEventData alone;
  alone.pointerId = 4;
  // With no touches at all the pointer's own id is the answer.
  EXPECT_EQ(FingerIdOf({}, alone), 4);
}

}  // namespace
