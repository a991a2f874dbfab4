/*
 * Drives the whole path from scripted pointers to widget events in a small UI scene. Each test
 * queues pointer changes on scene.pointers and then calls scene.Frame() to have them routed, so
 * changes queued between two frames arrive together. Results are read from a click counter on a
 * shared button or from EventLog, which keeps the exact order of events along with the pointer
 * ids.
 */
#include "platform/ui/pointer_router.h"

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_test_scene.h"

namespace platform {
namespace {

// Writes down every pointer event it receives as "kind:pointer".
struct EventLog : Behaviour, PointerDownHandler, PointerUpHandler, PointerClickHandler, PointerEnterHandler,
                  PointerExitHandler, BeginDragHandler, DragHandler, EndDragHandler {
  std::vector<std::string> events;
  void Note(const char* kind, const PointerEventData& e) { events.push_back(std::string(kind) + ":" + std::to_string(e.pointerId)); }
  void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
  void OnPointerEnter(const PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(const PointerEventData& e) override { Note("exit", e); }
  void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }
  void OnDrag(const PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(const PointerEventData& e) override { Note("end", e); }
  int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
};

struct Clicks {
  int count = 0;
  // The subscription captures this, so the counter has to stay where it was constructed.
  explicit Clicks(Button& b) { b.onClick.Subscribe([this] { ++count; }); }
};

class PointerRouterTest : public ::testing::Test {
 protected:
  // Declaration order matters: the button is created in the scene, and the counter subscribes to
  // the button.
  UiTestScene scene;
  Button& button = scene.WidgetWith<Button>("Button", {100, 100, 200, 100});
  Clicks clicks{button};
};

struct PressPath {
  const char* name;
  std::vector<Vector2> moves;  // while held, one per frame
  Vector2 lift;
  int expectedClicks;
};

TEST_F(PointerRouterTest, ButtonClicksOnlyWhenLiftedOverIt) {
  // The button covers 100..300 by 100..200. Leaving it does not drop the press, so only the place
  // of the lift decides: coming back to (160, 160) clicks, while 301 is one pixel too far.
  const PressPath paths[] = {
      {"held still", {}, {150, 150}, 1},
      {"wobbles within the button", {{155, 152}, {149, 148}}, {150, 150}, 1},
      {"moves off and lifts", {{250, 150}, {400, 400}}, {400, 400}, 0},
      {"moves off and back", {{500, 150}, {160, 160}}, {160, 160}, 1},
      {"lifts just outside", {}, {301, 150}, 0},
  };
  for (const PressPath& path : paths) {
    SCOPED_TRACE(path.name);
    clicks.count = 0;
    scene.pointers.Press(3, {150, 150});
    scene.Frame();
    for (Vector2 p : path.moves) {
      scene.pointers.MoveTo(3, p);
      scene.Frame();
    }
    scene.pointers.ReleaseAt(3, path.lift);
    scene.Frame();
    // A further frame without the pointer shows that nothing more is sent after the release.
    scene.Frame();
    EXPECT_EQ(clicks.count, path.expectedClicks);
    EXPECT_FALSE(button.IsPressed());
  }
}

// Both changes are queued before the first frame, so a single sample carries the press and the
// release.
TEST_F(PointerRouterTest, TapWithinOneFrameClicksOnce) {
  scene.pointers.Press(0, {120, 120});
  scene.pointers.Release(0);
  scene.Frame();
  scene.Frame();
  EXPECT_EQ(clicks.count, 1);
}

TEST_F(PointerRouterTest, NonInteractableButtonDoesNotClick) {
  button.interactable = false;
  scene.pointers.Press(0, {120, 120});
  scene.Frame();
  scene.pointers.Release(0);
  scene.Frame();
  EXPECT_EQ(clicks.count, 0);
}

TEST_F(PointerRouterTest, CancelledPointerReleasesWithoutClick) {
  scene.pointers.Press(0, {120, 120});
  scene.Frame();
  EXPECT_TRUE(button.IsPressed());
  // The pointer disappears from the samples instead of reporting a release, which leads Route to
  // release it with clicks disallowed.
  scene.pointers.Cancel(0);
  scene.Frame();
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(clicks.count, 0);
}

TEST_F(PointerRouterTest, TwoFingersKeepTheirOwnWidgets) {
  // EventLog handles both presses and drags, so the pad is press target and drag target at once
  // and keeps its press when the drag begins.
  EventLog& pad = scene.WidgetWith<EventLog>("Pad", {400, 100, 300, 300});
  // Finger 1 takes the pad and drags it across the button.
  scene.pointers.Press(1, {500, 200});
  scene.Frame();
  // Moving 40 pixels passes the threshold of 10, which sends the begin and the first drag in the
  // same frame.
  scene.pointers.MoveTo(1, {540, 200});
  scene.Frame();
  // Finger 2 taps the button while finger 1 holds.
  scene.pointers.Press(2, {150, 150});
  scene.pointers.MoveTo(1, {200, 150});
  scene.Frame();
  scene.pointers.Release(2);
  scene.pointers.MoveTo(1, {180, 140});
  scene.Frame();
  EXPECT_EQ(clicks.count, 1);
  // Finger 1 lifts over the button: the pad's drag ends, and the button does not click.
  scene.pointers.Release(1);
  scene.Frame();
  EXPECT_EQ(clicks.count, 1);
  // The exit precedes the second drag because hover is updated before movement. The pad has no
  // click, since the lift resolves to the button and not to the pad that was pressed.
  EXPECT_EQ(pad.events, (std::vector<std::string>{"enter:1", "down:1", "begin:1", "drag:1", "exit:1", "drag:1",
                                                  "drag:1", "up:1", "end:1"}));
}

TEST_F(PointerRouterTest, DraggingAwayFromAPressedButtonInsideADragTargetCancelsItsClick) {
  EventLog& list = scene.WidgetWith<EventLog>("List", {0, 0, 800, 600});
  button.transform().SetParent(&list.transform());
  scene.pointers.Press(0, {150, 150});
  scene.Frame();
  // The 30 pixels start a drag on the list, which sends the button its up event and ends its
  // chance to click.
  scene.pointers.MoveTo(0, {150, 180});
  scene.Frame();
  // The lift at (150, 160) is still over the button, so the missing click comes from the drag and
  // not from the position.
  scene.pointers.ReleaseAt(0, {150, 160});
  scene.Frame();
  EXPECT_EQ(clicks.count, 0);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(list.Count("drag:0"), 2);  // the lift moved too
  EXPECT_EQ(list.Count("end:0"), 1);
}

TEST_F(PointerRouterTest, TopmostRaycastTargetTakesThePointer) {
  // Created after the button under the same canvas, which makes it the later sibling and puts it
  // on top.
  GameObject& cover = scene.Widget("Cover", {0, 0, 800, 600});
  Image& coverImage = cover.AddComponent<Image>();
  struct Case {
    const char* name;
    bool coverTargets;
    bool coverActive;
    int coverCanvasOrder;  // the cover on its own canvas when not 0
    bool buttonGetsIt;
  };
  const Case cases[] = {
      {"a later sibling covers it", true, true, 0, false},
      {"a cover that is no raycast target", false, true, 0, true},
      {"an inactive cover", true, false, 0, true},
      {"a cover on a canvas sorted below", true, true, -1, true},
      {"a cover on a canvas sorted above", true, true, 1, false},
  };
  GameObject& lowerCanvas = scene.world.CreateGameObject("Other");
  lowerCanvas.AddComponent<RectTransform>();
  Canvas& other = lowerCanvas.AddComponent<Canvas>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.count = 0;
    coverImage.raycastTarget = c.coverTargets;
    cover.SetActive(c.coverActive);
    // The order is set in every case but only matters when the cover is moved to this canvas,
    // which happens for non-zero values.
    other.sortingOrder = c.coverCanvasOrder;
    cover.transform().SetParent(c.coverCanvasOrder ? &lowerCanvas.transform() : &scene.canvasObject.transform(), false);
    scene.pointers.Press(0, {150, 150});
    scene.Frame();
    scene.pointers.Release(0);
    scene.Frame();
    EXPECT_EQ(clicks.count, c.buttonGetsIt ? 1 : 0);
  }
}

TEST_F(PointerRouterTest, MaskClipsPointersToItsRectangle) {
  GameObject& view = scene.Widget("View", {100, 100, 150, 150});
  view.AddComponent<RectMask>();
  // Passing false keeps the button's offsets relative to its parent, so its left edge becomes 100
  // + 100 = 200.
  button.transform().SetParent(&view.transform(), false);
  // The button now spans 200..400 by 200..300; the view shows 200..250 by 200..250 of it.
  scene.pointers.Press(0, {300, 250});
  scene.pointers.Release(0);
  scene.Frame();
  EXPECT_EQ(clicks.count, 0);
  // This point lies inside both the button and the view, whereas the first press at x = 300 hit
  // the button's rectangle beyond the view's edge at 250.
  scene.pointers.Press(0, {225, 225});
  scene.pointers.Release(0);
  scene.Frame();
  EXPECT_EQ(clicks.count, 1);
}

TEST_F(PointerRouterTest, EnterAndExitFollowTheHierarchy) {
  EventLog& panel = scene.WidgetWith<EventLog>("Panel", {0, 0, 400, 600});
  EventLog& inner = scene.WidgetWith<EventLog>("Inner", {10, 10, 50, 50}, &panel.gameObject());
  EventLog& outside = scene.WidgetWith<EventLog>("Outside", {500, 0, 100, 100});
  // The stops are inside the inner widget, on the panel alone, on the outside widget and back
  // inside. Going from the first to the second leaves only the inner widget, so the panel sees no
  // exit until the third.
  const Vector2 path[] = {{30, 30}, {200, 300}, {550, 50}, {30, 30}};
  for (Vector2 p : path) {
    scene.pointers.MoveTo(PointerSample::kMouse, p);
    scene.Frame();
  }
  // The mouse's id is -1, hence the suffix.
  EXPECT_EQ(panel.events, (std::vector<std::string>{"enter:-1", "exit:-1", "enter:-1"}));
  EXPECT_EQ(inner.events, (std::vector<std::string>{"enter:-1", "exit:-1", "enter:-1"}));
  EXPECT_EQ(outside.events, (std::vector<std::string>{"enter:-1", "exit:-1"}));
  EXPECT_TRUE(scene.ui().IsPointerOverWidget(PointerSample::kMouse));
}

TEST_F(PointerRouterTest, ButtonDestroyedByItsClickIsGoneAfterTheFrame) {
  // A Ref can be tested after the object is destroyed; the fixture's plain reference to the button
  // must not be used by then.
  Ref<GameObject> object = button.gameObject();
  button.onClick.Subscribe([&] { Destroy(button.gameObject()); });
  scene.pointers.Press(0, {150, 150});
  scene.Frame();
  scene.pointers.Release(0);
  scene.Frame();
  // One more frame routes with the destroyed button still recorded as the hovered object from the
  // frame before.
  scene.Frame();
  EXPECT_EQ(clicks.count, 1);
  EXPECT_FALSE(object);
}

}  // namespace
}  // namespace platform
