// The cost of a HUD-sized canvas each frame: layout and pointer routing, and drawing it; and of one
// line added to the HUD's chat box.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "bench/bench_types.h"
#include "core/chat.h"
#include "platform/object/content.h"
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

// One line written into the HUD's box of N lines, its layout and scroll included. The line is taken
// out again untimed, so every write meets a box of N.
void BM_ChatWriteToBox(benchmark::State& state) {
  RegisterBenchTypes();
  World world("bench");
  World::Scope scope(world);
  Content::Instantiate(world, "Ui/Hud");
  Chat& chat = *Chat::instance.Get();
  chat.MessagesDisappear = false;  // every line stays shown and laid out, as in the lobby room
  for (int i = 0; i < state.range(0); ++i) chat.WriteToBox("(Player " + std::to_string(i % 8) + "): a line of chat");
  int written = 0;
  for (auto _ : state) {
    chat.WriteToBox("(Player 1): one more line");
    state.PauseTiming();
    Transform* newest = chat.Content->Children().back();
    newest->SetParent(nullptr, false);
    world.Destroy(newest->gameObject());
    if (++written % 64 == 0) world.Step(1.0f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChatWriteToBox)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
