// A world with one canvas at 800 x 600 pixels and one canvas unit per pixel, for the UI tests.
#pragma once

#include <string>

#include "platform/object/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scripted_pointers.h"
#include "platform/ui/ui_system.h"

namespace platform {

struct UiTestScene {
  World world{"ui"};
  World::Scope scope{world};
  ScriptedPointers pointers;
  GameObject& canvasObject = world.CreateGameObject("Canvas");
  Canvas& canvas = canvasObject.AddComponent<Canvas>();

  UiTestScene() {
    canvasObject.AddComponent<RectTransform>();
    CanvasScaler& scaler = canvasObject.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {800, 600};
    ui().SetScreenSize({800, 600});
    ui().SetPointerSource(&pointers);
  }
  ~UiTestScene() { ui().SetPointerSource(nullptr); }

  UiSystem& ui() { return world.GetSystem<UiSystem>(); }

  // An object whose rectangle is `rect` in canvas units, anchored at the parent's lower-left corner.
  GameObject& Widget(const std::string& name, Rect rect, GameObject* parent = nullptr) {
    GameObject& o = world.CreateGameObject(name, &(parent ? *parent : canvasObject).transform());
    RectTransform& r = o.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    r.anchoredPosition = rect.Min();
    r.sizeDelta = rect.Size();
    return o;
  }
  template <class T>
  T& WidgetWith(const std::string& name, Rect rect, GameObject* parent = nullptr) {
    GameObject& o = Widget(name, rect, parent);
    o.AddComponent<Image>();
    return o.AddComponent<T>();
  }

  void Frame() { world.Step(1.0f / 60.0f); }
};

}  // namespace platform
