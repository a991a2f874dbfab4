/*
 * Checks canvas scaling, anchored rectangles, point conversion and layout groups against numbers
 * worked out by hand. The rectangle tests change the screen size on one scene and read the results
 * back, while the layout tests change a group's settings and call Canvas::ForceUpdateCanvases
 * before reading, since positions are only rewritten when a layout pass runs.
 */
#include <gtest/gtest.h>

#include "platform/ui/layout_group.h"
#include "platform/ui/ui_test_scene.h"

namespace platform {
namespace {

// Compares with a tolerance because scaling and pivots go through float arithmetic.
void ExpectRect(Rect actual, Rect expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST(CanvasScalerTest, ScaleFactorFollowsTheScreen) {
  CanvasScaler scaler;
  scaler.referenceResolution = {800, 600};
  struct Case {
    Vector2 screen;
    float match;
    float expected;
  };
  // The match value blends the width and height ratios by their logarithms, not their average:
  // 1600 x 300 has ratios 2 and 0.5, which meet at 1, where an average would give 1.25.
  const Case cases[] = {
      {{800, 600}, 0, 1},  {{1600, 1200}, 0.5f, 2}, {{1600, 600}, 0, 2},
      {{1600, 600}, 1, 1}, {{1600, 300}, 0.5f, 1},  {{400, 600}, 0, 0.5f},
  };
  for (const Case& c : cases) {
    scaler.matchWidthOrHeight = c.match;
    EXPECT_FLOAT_EQ(scaler.FactorFor(c.screen), c.expected) << c.screen.x << "x" << c.screen.y << " " << c.match;
  }
  // A reference without a width has no ratio to offer, and the factor falls back to 1.
  scaler.referenceResolution = {0, 600};
  EXPECT_FLOAT_EQ(scaler.FactorFor({800, 600}), 1);
}

TEST(RectTransformTest, AnchoredRectanglesAtTwoScreenSizes) {
  UiTestScene scene;
  auto make = [&](const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                  Vector2 size) -> RectTransform& {
    RectTransform& r = *scene.Widget(name, {}).GetComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
  };
  // Pivot and anchors share the upper-right corner, so at 800 x 600 the left edge is 800 - 10 -
  // 100 = 690 and the bottom is 600 - 10 - 50 = 540.
  RectTransform& corner = make("TopRight", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50});
  // The anchors span the full width, so the size of -40 is relative to it: 800 - 40 = 760, with 20
  // left free on each side by the centred pivot.
  RectTransform& bar = make("BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 30});
  RectTransform& centre = make("Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  RectTransform& inner = *scene.Widget("Inner", {}, &centre.gameObject()).GetComponent<RectTransform>();
  // Insets of 10 on each side turn the parent's 200 x 100 into 180 x 80.
  inner.Stretch({10, 10}, {-10, -10});

  struct Case {
    Vector2 screen;
    Rect corner, bar, centre, inner;  // in screen pixels
  };
  const Case cases[] = {
      {{800, 600}, {690, 540, 100, 50}, {20, 20, 760, 30}, {300, 250, 200, 100}, {310, 260, 180, 80}},
      // Twice the reference: everything doubles.
      {{1600, 1200}, {1380, 1080, 200, 100}, {40, 40, 1520, 60}, {600, 500, 400, 200}, {620, 520, 360, 160}},
      // Wider than the reference with the width matched: the canvas is 800 x 450 units.
      {{1600, 900}, {1380, 780, 200, 100}, {40, 40, 1520, 60}, {600, 350, 400, 200}, {620, 370, 360, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.x);
    scene.ui().SetScreenSize(c.screen);
    ExpectRect(corner.ScreenRect(), c.corner);
    ExpectRect(bar.ScreenRect(), c.bar);
    ExpectRect(centre.ScreenRect(), c.centre);
    ExpectRect(inner.ScreenRect(), c.inner);
  }
  // Offsets are in canvas units, so the screen changes above leave them as they were set.
  EXPECT_EQ(inner.OffsetMin(), Vector2(10, 10));
  EXPECT_EQ(inner.OffsetMax(), Vector2(-10, -10));
}

TEST(RectTransformTest, ScreenPointsAndLocalPointsConvertBothWays) {
  UiTestScene scene;
  scene.ui().SetScreenSize({1600, 1200});
  RectTransform& r = *scene.Widget("W", {100, 100, 200, 100}).GetComponent<RectTransform>();
  r.pivot = {0.5f, 0.5f};
  r.anchoredPosition = {200, 150};  // the pivot, in canvas units
  // The factor is 2 here, so the pivot at (200, 150) units sits at pixel (400, 300), and 100
  // pixels further is 50 units.
  EXPECT_EQ(r.ScreenToLocal({400, 300}), Vector2(0, 0));
  EXPECT_EQ(r.ScreenToLocal({500, 400}), Vector2(50, 50));
  EXPECT_EQ(r.LocalToScreen({-100, -50}), Vector2(200, 200));
  ExpectRect(r.LocalRect(), {-100, -50, 200, 100});
}

TEST(LayoutGroupTest, ColumnPlacesRowsAndFitsItsHeight) {
  UiTestScene scene;
  GameObject& list = scene.Widget("List", {100, 100, 300, 10});
  RectTransform& listRect = *list.GetComponent<RectTransform>();
  // With the pivot on the top edge, a change of height moves only the bottom edge.
  listRect.pivot = {0, 1};
  listRect.anchoredPosition = {100, 500};  // the top edge stays at 500 as the list grows
  LayoutGroup& group = list.AddComponent<LayoutGroup>();
  group.padding = {5, 5, 10, 10};
  group.spacing = 4;
  group.stretchChildren = true;
  group.fitContent = true;
  std::vector<RectTransform*> rows;
  for (float height : {20.0f, 30.0f, 40.0f}) {
    rows.push_back(scene.Widget("Row", {0, 0, 50, height}, &list).GetComponent<RectTransform>());
  }
  scene.Widget("Hidden", {0, 0, 50, 100}, &list).SetActive(false);
  Canvas::ForceUpdateCanvases();
  // The height is 10 + 20 + 30 + 40 + 10 plus two gaps of 4, which is 118; the hidden row adds
  // neither height nor a gap.
  ExpectRect(listRect.CanvasRect(), {100, 500 - 118, 300, 118});
  // The first row's bottom is 500 - 10 - 20 = 470, the second's 470 - 4 - 30 = 436 and the third's
  // 436 - 4 - 40 = 392.
  ExpectRect(rows[0]->CanvasRect(), {105, 470, 290, 20});
  ExpectRect(rows[1]->CanvasRect(), {105, 436, 290, 30});
  ExpectRect(rows[2]->CanvasRect(), {105, 392, 290, 40});

  group.axis = LayoutGroup::Axis::Horizontal;
  group.stretchChildren = false;
  // The vertical pass stretched the rows to 290, and that width stays in sizeDelta until it is set
  // again.
  for (RectTransform* row : rows) row->sizeDelta.x = 50;
  Canvas::ForceUpdateCanvases();
  EXPECT_FLOAT_EQ(listRect.CanvasRect().width, 5 + 50 * 3 + 8 + 5);
  ExpectRect(rows[1]->CanvasRect(), {100 + 5 + 54, 500 - 10 - 30, 50, 30});
}

TEST(LayoutGroupTest, GridFillsRowsOfEqualCells) {
  UiTestScene scene;
  GameObject& grid = scene.Widget("Grid", {0, 200, 330, 10});
  RectTransform& gridRect = *grid.GetComponent<RectTransform>();
  gridRect.pivot = {0, 1};
  gridRect.anchoredPosition = {0, 500};
  LayoutGroup& group = grid.AddComponent<LayoutGroup>();
  group.axis = LayoutGroup::Axis::Grid;
  group.cellSize = {100, 40};
  group.spacing = 10;
  group.padding = {5, 5, 5, 5};
  group.fitContent = true;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(scene.Widget("Cell", {0, 0, 1, 1}, &grid).GetComponent<RectTransform>());
  // The last cell has index 6. Three per row puts it at column 0 of row 2, two per row at column 0
  // of row 3, and seven per row at column 6 of row 0.
  struct Case {
    int columns;
    int lastColumn, lastRow, rows;
  };
  // 330 units hold three cells of 100 with their spacing and padding.
  const Case cases[] = {{0, 0, 2, 3}, {2, 0, 3, 4}, {7, 6, 0, 1}};
  for (const Case& c : cases) {
    group.columns = c.columns;
    Canvas::ForceUpdateCanvases();
    // Neighbouring cells are 100 + 10 = 110 apart across and 40 + 10 = 50 apart down.
    ExpectRect(cells.back()->CanvasRect(), {5.0f + c.lastColumn * 110, 500 - 5 - 40 - c.lastRow * 50.0f, 100, 40});
    EXPECT_FLOAT_EQ(gridRect.CanvasRect().height, 10 + c.rows * 40 + (c.rows - 1) * 10) << c.columns;
  }
}

}  // namespace
}  // namespace platform
