// The UI of one world: its canvases, the screen they cover, layout, pointer routing at the start
// of each frame, and the focused text field.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/object/ref.h"
#include "platform/object/world_system.h"
#include "platform/ui/canvas_snapshot.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/pointer_source.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/world_canvas_hits.h"

struct ImDrawData;

namespace platform {

class Canvas;
class Graphic;
class InputField;
class LayoutGroup;

enum class EditKey { Backspace, Submit };

class UiSystem : public WorldSystem {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;

  // After the input system has read the devices.
  int Order() const override { return 100; }
  void FrameBegin() override;

  Vector2 ScreenSize() const { return screenSize_; }
  void SetScreenSize(Vector2 pixels);
  // Not owned; it must outlive its use here, or be cleared with nullptr.
  void SetPointerSource(PointerSource* source);
  // Where a screen point looks into the world; with it, pointers that miss every screen canvas reach
  // the world's canvases. None (the default) leaves world canvases without pointers.
  void SetPointerRays(PointerRays rays) { rays_ = std::move(rays); }

  void UpdateLayout();
  // Root canvases over the screen from the bottom of the drawing order to the top.
  std::vector<Canvas*> RootCanvases() const;
  // Root canvases in the world, in the order they were enabled.
  std::vector<Canvas*> WorldCanvases() const;
  // The topmost raycast target under a screen point as things are now, or none: the screen canvases
  // first, then the world's. Pointers are routed against the layout taken at the start of the frame.
  GameObject* Raycast(Vector2 screen) const;
  bool IsPointerOverWidget(int pointerId) const { return router_.IsPointerOverWidget(pointerId); }

  // Lays out and draws every canvas over the screen for the renderer; the painter is made on first use.
  const ImDrawData& BuildDrawData();
  // Lays out and draws every world canvas, each into its own list.
  const std::vector<WorldCanvasPaint>& BuildWorldCanvases();
  UiPainter& Painter();

  InputField* Focused() const;
  void SetFocus(InputField* field);
  // Keyboard text for the focused field.
  void TypeText(std::string_view utf8);
  void PressEditKey(EditKey key);

  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void AddLayoutGroup(LayoutGroup& group);
  void RemoveLayoutGroup(LayoutGroup& group);

 private:
  void OnPress(GameObject* hit);
  static GameObject* Hit(const CanvasSnapshot& screen, const WorldCanvasHits& world, const PointerRays& rays,
                         Vector2 point);

  Vector2 screenSize_{1280, 720};
  PointerSource* source_ = nullptr;
  std::vector<Ref<Canvas>> canvases_;  // in the order they were enabled
  std::vector<Ref<LayoutGroup>> layoutGroups_;
  std::vector<std::pair<int, LayoutGroup*>> liveGroups_;  // by depth, rebuilt each frame in place
  CanvasSnapshot frame_;
  WorldCanvasHits worldFrame_;
  PointerRays rays_;
  Ref<InputField> focused_;
  PointerRouter router_;
  std::unique_ptr<UiPainter> painter_;
};

}  // namespace platform
