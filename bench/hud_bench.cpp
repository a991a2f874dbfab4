// The cost of one frame of the game's HUD canvas: its per-frame work (notices, pedals, the frame-rate
// read-out), the pointer routing of two held fingers, the layout and the draw data, on the null renderer.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "apps/rubble/game_types.h"
#include "core/settings_manager.h"
#include "core/ui_buttons.h"
#include "platform/object/content.h"
#include "platform/object/type_registry.h"
#include "platform/object/world.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_connection.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scripted_pointers.h"
#include "platform/ui/ui_system.h"

namespace {

// Every step of the lookup is dereferenced without a check, so the path must name an object with a
// RectTransform in the HUD. BM_HudFrame calls this only after it has stepped two frames.
platform::Vector2 Centre(platform::GameObject& hud, const char* path) {
  return hud.transform().Find(path)->gameObject().GetComponent<platform::RectTransform>()->ScreenRect().Center();
}

void BM_HudFrame(benchmark::State& state) {
  RegisterAllTypesOnce();
  platform::World world("bench");
  platform::World::Scope scope(world);
  platform::ScriptedPointers pointers;
  platform::UiSystem& ui = world.GetSystem<platform::UiSystem>();
  platform::Renderer& renderer = world.GetSystem<platform::Renderer>();
  // The renderer and the UI get the same size, so finger positions read from the layout and the
  // drawn canvas share one coordinate space.
  renderer.SetScreenSize(1920, 1080);
  ui.SetScreenSize({1920, 1080});
  ui.SetPointerSource(&pointers);
  platform::ConnectUiToRenderer(ui, renderer);
  SettingsManager::EnableFrameCounter = true;
  platform::GameObject* hud = platform::Content::Instantiate(world, "Ui/Hud");
  if (!hud) {
    state.SkipWithError("Ui/Hud cannot be built");
    return;
  }
  world.StepFrames(2);
  UiButtons::instance->Notify("Map saved succesfully", 1e6f);
  const platform::Vector2 stick = Centre(*hud, "Joystick/Background");
  pointers.Press(0, stick);
  pointers.Press(1, Centre(*hud, "PlayerInterface/RightShootButton"));
  float x = 0;
  for (auto _ : state) {
    // The offset starts at 3, climbs by 3 to 102 and then wraps to 0, so the first finger moves in
    // every timed frame while the second stays where it was pressed.
    x = x > 100 ? 0 : x + 3;
    pointers.MoveTo(0, stick + platform::Vector2(x, 40));
    world.Step(1.0f / 60);
  }
  state.counters["vertices"] = ui.BuildDrawData().TotalVtxCount;
  renderer.SetOverlay(nullptr, nullptr);
  renderer.SetWorldCanvases(nullptr);
  // `pointers` is declared after `world` and so is destroyed first; clearing the source keeps the
  // UI from holding a dead pointer while the world is torn down.
  ui.SetPointerSource(nullptr);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
