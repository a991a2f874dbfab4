/*
 * Runs the UI of one world. FrameBegin applies layout, takes snapshots of the canvases and routes
 * pointers against them, so presses in a frame are judged by one fixed picture. The Build methods
 * lay out again before painting and so show changes made during the frame. Canvases and layout
 * groups sit in lists of references that turn empty when their object dies, so they are tested or
 * purged before use. Typed text and edit keys go to the single focused field.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_painter.h"

namespace platform {
namespace {

// Counts ancestors: 0 for a root, 1 for its child.
int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
  return depth;
}

}  // namespace

// The callbacks read the snapshots through this when they run, so FrameBegin must fill them before
// it routes.
UiSystem::UiSystem(World& world)
    : WorldSystem(world),
      router_([this](Vector2 screen) { return Hit(frame_, worldFrame_, rays_, screen); },
              [this](GameObject* hit) { OnPress(hit); }) {}

UiSystem::~UiSystem() = default;

UiPainter& UiSystem::Painter() {
  if (!painter_) painter_ = std::make_unique<UiPainter>();
  return *painter_;
}

const ImDrawData& UiSystem::BuildDrawData() {
  UpdateLayout();
  // The snapshot is a temporary, so it has to be taken after layout and the returned data must not
  // point into it.
  return Painter().Paint(CanvasSnapshot::Take(RootCanvases()), screenSize_);
}

const std::vector<WorldCanvasPaint>& UiSystem::BuildWorldCanvases() {
  const std::vector<Canvas*> canvases = WorldCanvases();
  if (!canvases.empty()) UpdateLayout();
  // Also called with no canvases, so that the lists of an earlier call are replaced by an empty
  // result.
  return Painter().PaintWorld(canvases);
}

void UiSystem::SetScreenSize(Vector2 pixels) {
  // Written as a negated test so that NaN is refused too. The previous size then stays.
  if (!(pixels.x > 0 && pixels.y > 0)) {
    Log::Warning("ignoring a screen size that is not positive");
    return;
  }
  screenSize_ = pixels;
}

void UiSystem::SetPointerSource(PointerSource* source) {
  // Presses begun on the old source are cancelled before the switch. Setting the same source again
  // leaves them running.
  if (source != source_) router_.CancelAll();
  source_ = source;
}

void UiSystem::FrameBegin() {
  UpdateLayout();
  if (!source_) return;
  frame_ = CanvasSnapshot::Take(RootCanvases());
  // Without rays an empty set is stored, which drops hits kept from an earlier frame.
  worldFrame_ = rays_ ? WorldCanvasHits::Take(WorldCanvases()) : WorldCanvasHits();
  router_.Route(source_->Pointers());
}

void UiSystem::UpdateLayout() {
  std::vector<std::pair<int, LayoutGroup*>>& live = liveGroups_;
  // Clearing keeps the capacity for the next frame. ApplyLayout must not lead back into
  // UpdateLayout, which would empty this list while it is being walked.
  live.clear();
  // Dead references go first, because the loop below uses each one without a test.
  std::erase_if(layoutGroups_, [](const Ref<LayoutGroup>& g) { return !g; });
  for (const Ref<LayoutGroup>& g : layoutGroups_) {
    if (g->IsActiveAndEnabled()) live.emplace_back(Depth(g->transform()), g.Get());
  }
  // Deepest first, so a group fitted to its rows is measured before its own parent places it.
  std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, group] : live) group->ApplyLayout();
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& c : canvases_) {
    if (c && c->IsActiveAndEnabled() && c->IsRootCanvas() && !c->IsWorldSpace()) roots.push_back(c.Get());
  }
  // Canvases with equal sortingOrder keep the order they were enabled in, so the later one is
  // drawn on top.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

std::vector<Canvas*> UiSystem::WorldCanvases() const {
  std::vector<Canvas*> found;
  for (const Ref<Canvas>& c : canvases_) {
    if (c && c->IsActiveAndEnabled() && c->IsRootCanvas() && c->IsWorldSpace()) found.push_back(c.Get());
  }
  return found;
}

// Takes new snapshots but runs no layout, so a layout change still waiting for UpdateLayout is not
// seen.
GameObject* UiSystem::Raycast(Vector2 screen) const {
  const WorldCanvasHits world = rays_ ? WorldCanvasHits::Take(WorldCanvases()) : WorldCanvasHits();
  return Hit(CanvasSnapshot::Take(RootCanvases()), world, rays_, screen);
}

GameObject* UiSystem::Hit(const CanvasSnapshot& screen, const WorldCanvasHits& world, const PointerRays& rays,
                          Vector2 point) {
  // A hit on the screen ends the search, so no ray is computed for it.
  if (GameObject* hit = screen.Hit(point)) return hit;
  if (world.Empty() || !rays) return nullptr;
  const std::optional<PointerRay> ray = rays(point);
  return ray ? world.Hit(*ray) : nullptr;
}

InputField* UiSystem::Focused() const { return focused_.Get(); }

void UiSystem::SetFocus(InputField* field) {
  InputField* previous = focused_.Get();
  // Changed before the old field ends its edit, so code run by that ending already sees the new
  // focus.
  focused_ = field;
  if (previous && previous != field) previous->DeactivateInputField();
}

void UiSystem::OnPress(GameObject* hit) {
  // Pressing anywhere but the focused field ends its edit.
  InputField* field = focused_.Get();
  // A press on an object below the field, such as its label, keeps the edit; a press on nothing
  // ends it.
  if (field && (!hit || !hit->transform().IsChildOf(field->transform()))) field->DeactivateInputField();
}

void UiSystem::TypeText(std::string_view utf8) {
  if (InputField* field = focused_.Get()) field->Type(utf8);
}

void UiSystem::PressEditKey(EditKey key) {
  InputField* field = focused_.Get();
  if (!field) return;
  if (key == EditKey::Backspace) field->Backspace();
  if (key == EditKey::Submit) field->DeactivateInputField();
}

void UiSystem::AddCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  // A canvas already listed keeps its place, and with it its drawing order among equals.
  if (std::find(canvases_.begin(), canvases_.end(), Ref<Canvas>(canvas)) == canvases_.end()) canvases_.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

void UiSystem::AddLayoutGroup(LayoutGroup& group) {
  if (std::find(layoutGroups_.begin(), layoutGroups_.end(), Ref<LayoutGroup>(group)) == layoutGroups_.end()) {
    layoutGroups_.emplace_back(group);
  }
}

void UiSystem::RemoveLayoutGroup(LayoutGroup& group) {
  std::erase_if(layoutGroups_, [&](const Ref<LayoutGroup>& g) { return !g || g.Get() == &group; });
}

}  // namespace platform
