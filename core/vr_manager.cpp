/*
 * Awake either removes the rig and this object or switches cameras and hands each canvas holder to
 * PlaceCanvas. That turns a screen canvas into a world one, then moves and scales its holder.
 */
#include "core/vr_manager.h"

#include "platform/app/application.h"
#include "platform/object/game_object.h"
#include "platform/object/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

void VrManager::Awake() {
  if (!platform::Application::VrEnabled()) {
    if (Rig) GetWorld().Destroy(*Rig);
    GetWorld().Destroy(gameObject());
    return;
  }
  platform::SetActive(MainCamera, false);
  platform::SetActive(Rig, true);
  for (const platform::Ref<platform::GameObject>& holder : canvases) {
    if (holder) PlaceCanvas(*holder);
  }
}

void VrManager::PlaceCanvas(platform::GameObject& holder) {
  auto* canvas = holder.GetComponent<platform::Canvas>();
  if (!canvas) canvas = holder.GetComponentInChildren<platform::Canvas>(true);
  if (canvas && !canvas->IsWorldSpace()) {
    // In the world the canvas is as large as its rectangle: it keeps the size it had on the screen.
    const platform::Vector2 size = canvas->Size();
    // The size is read before this switch, while the canvas still has its screen size.
    canvas->renderMode = platform::Canvas::RenderMode::WorldSpace;
    if (auto* rect = canvas->GetComponent<platform::RectTransform>()) rect->sizeDelta = size;
  }
  if (VrCanvasPos) holder.transform().SetPosition(VrCanvasPos->Position());
  // Applied to world canvases as well: 1000 units become 0.9 metres under an unscaled parent.
  holder.transform().SetLocalScale(platform::Vector3(kCanvasScale));
}
