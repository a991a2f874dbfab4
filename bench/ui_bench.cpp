// The cost of a HUD-sized canvas each frame: layout and pointer routing, and drawing it.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "platform/object/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scripted_pointers.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

using namespace platform;


void BuildHud(World& world, int rows) {
  GameObject& canvas = world.CreateGameObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<CanvasScaler>().referenceResolution = {1280, 720};
  GameObject& list = world.CreateGameObject("List", &canvas.transform());
  RectTransform& listRect = list.AddComponent<RectTransform>();
  listRect.sizeDelta = {400, 10};
  LayoutGroup& group = list.AddComponent<LayoutGroup>();
  group.fitContent = true;
  group.spacing = 2;
  for (int i = 0; i < rows; ++i) {
    GameObject& row = world.CreateGameObject("Row", &list.transform());
    row.AddComponent<RectTransform>().sizeDelta = {400, 24};
    row.AddComponent<Image>();
    row.AddComponent<Button>();
    GameObject& label = world.CreateGameObject("Label", &row.transform());
    label.AddComponent<RectTransform>().Stretch();
    Text& text = label.AddComponent<Text>();
    text.text = "Игрок " + std::to_string(i) + "  kills 12  deaths 3";
    text.raycastTarget = false;
  }
}

void BM_UiFrameWithTwoFingers(benchmark::State& state) {
  World world("bench");
  World::Scope scope(world);
  ScriptedPointers pointers;
  BuildHud(world, static_cast<int>(state.range(0)));
  UiSystem& ui = world.GetSystem<UiSystem>();
  ui.SetScreenSize({1920, 1080});
  ui.SetPointerSource(&pointers);
  pointers.Press(0, {960, 540});
  pointers.Press(1, {100, 100});
  float x = 960;
  for (auto _ : state) {
    x = x > 1200 ? 960 : x + 7;
    pointers.MoveTo(0, {x, 540});
    ui.FrameBegin();
  }
  ui.SetPointerSource(nullptr);
}
BENCHMARK(BM_UiFrameWithTwoFingers)->Arg(20)->Arg(100);

void BM_UiDrawData(benchmark::State& state) {
  World world("bench");
  World::Scope scope(world);
  BuildHud(world, static_cast<int>(state.range(0)));
  UiSystem& ui = world.GetSystem<UiSystem>();
  ui.SetScreenSize({1920, 1080});
  for (auto _ : state) benchmark::DoNotOptimize(ui.BuildDrawData().TotalVtxCount);
}
BENCHMARK(BM_UiDrawData)->Arg(20)->Arg(100);

}  // namespace
