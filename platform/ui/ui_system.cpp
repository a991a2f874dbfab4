#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_painter.h"

namespace platform {
namespace {

// Children before parents, so a group fitted to its rows is measured before its own parent places it.
void LayoutTree(Transform& t) {
  for (Transform* child : t.Children()) {
    if (child->gameObject().ActiveSelf()) LayoutTree(*child);
  }
  for (LayoutGroup* group : t.gameObject().GetComponents<LayoutGroup>()) {
    if (group->Enabled()) group->ApplyLayout();
  }
}

// Outside any mask above it, a graphic takes no pointer.
bool InsideMasks(const Graphic& g, Vector2 screen) {
  for (const Transform* t = &g.transform(); t; t = t->Parent()) {
    const GameObject& o = t->gameObject();
    const RectMask* mask = o.GetComponent<RectMask>();
    if (!mask || !mask->IsActiveAndEnabled()) continue;
    const RectTransform* r = o.GetComponent<RectTransform>();
    if (r && !r->ScreenRect().Contains(screen)) return false;
  }
  return true;
}

}  // namespace

UiSystem::UiSystem(World& world)
    : WorldSystem(world),
      router_([this](Vector2 screen) { return Raycast(screen); }, [this](GameObject* hit) { OnPress(hit); }) {}

UiSystem::~UiSystem() = default;

UiPainter& UiSystem::Painter() {
  if (!painter_) painter_ = std::make_unique<UiPainter>();
  return *painter_;
}

const ImDrawData& UiSystem::BuildDrawData() {
  UpdateLayout();
  return Painter().Paint(RootCanvases(), screenSize_);
}

void UiSystem::SetScreenSize(Vector2 pixels) {
  if (!(pixels.x > 0 && pixels.y > 0)) {
    Log::Warning("ignoring a screen size that is not positive");
    return;
  }
  screenSize_ = pixels;
}

void UiSystem::SetPointerSource(PointerSource* source) {
  if (source != source_) router_.CancelAll();
  source_ = source;
}

void UiSystem::FrameBegin() {
  UpdateLayout();
  if (source_) router_.Route(source_->Pointers());
}

void UiSystem::Render() { UpdateLayout(); }

void UiSystem::UpdateLayout() {
  for (Canvas* canvas : RootCanvases()) LayoutTree(canvas->transform());
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& c : canvases_) {
    if (c && c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c.Get());
  }
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

std::vector<Graphic*> UiSystem::GraphicsOf(const Canvas& canvas) {
  std::vector<Graphic*> drawn;
  for (Graphic* g : canvas.GetComponentsInChildren<Graphic>()) {
    if (g->IsActiveAndEnabled()) drawn.push_back(g);
  }
  return drawn;
}

GameObject* UiSystem::Raycast(Vector2 screen) const {
  std::vector<Canvas*> roots = RootCanvases();
  for (auto c = roots.rbegin(); c != roots.rend(); ++c) {
    std::vector<Graphic*> graphics = GraphicsOf(**c);
    for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
      if (!(*g)->raycastTarget) continue;
      const RectTransform* r = (*g)->rectTransform();
      if (r && r->ScreenRect().Contains(screen) && InsideMasks(**g, screen)) return &(*g)->gameObject();
    }
  }
  return nullptr;
}

InputField* UiSystem::Focused() const { return focused_.Get(); }

void UiSystem::SetFocus(InputField* field) {
  InputField* previous = focused_.Get();
  focused_ = field;
  if (previous && previous != field) previous->DeactivateInputField();
}

void UiSystem::OnPress(GameObject* hit) {
  // Pressing anywhere but the focused field ends its edit.
  InputField* field = focused_.Get();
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
  if (std::find(canvases_.begin(), canvases_.end(), Ref<Canvas>(canvas)) == canvases_.end()) canvases_.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

}  // namespace platform
