#include <benchmark/benchmark.h>

#include <string>

#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TweenAlpha.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/UiSystem.h"

using namespace tv;

namespace {

// A menu-like screen: 100 rows, each a sliced button background, an icon and a label with
// mark-up (300 widgets), in one panel. Anchored, the rows hang from the screen's top-left corner
// and the icon and label from their row, as the game's screens are laid out.
struct Screen300 {
  Engine engine;
  UiSystem* ui;
  Panel* panel;
  std::vector<Label*> labels;
  UiDrawList list;

  explicit Screen300(bool anchored = false) {
    Screen::SetSize(1280, 720);
    ui = &engine.AddSystem(std::make_unique<UiSystem>());
    Scene& s = engine.GetScene();
    GameObject* root = s.CreateObject("UI Root");
    root->AddComponent<UiRoot>();
    panel = s.CreateObject("screen", &root->GetTransform())->AddComponent<Panel>();
    for (int i = 0; i < 100; ++i) {
      float x = -560.0f + (i % 5) * 280.0f, y = 320.0f - (i / 5) * 34.0f;
      GameObject* row = s.CreateObject("row" + std::to_string(i), &panel->GetTransform());
      row->GetTransform().SetLocalPosition({x, y, 0});
      auto* bg = row->AddComponent<Sprite>();
      bg->SetSpriteName("button");
      bg->SetType(Sprite::Type::Sliced);
      bg->SetSize(260, 30);
      row->AddComponent<Button>();
      auto* icon = s.CreateObject("icon", &row->GetTransform())->AddComponent<Sprite>();
      icon->GetTransform().SetLocalPosition({-110, 0, 0});
      icon->SetSpriteName(i % 2 ? "star" : "lock");
      icon->SetSize(24, 24);
      icon->SetDepth(1);
      auto* label = s.CreateObject("label", &row->GetTransform())->AddComponent<Label>();
      label->GetTransform().SetLocalPosition({15, 0, 0});
      label->SetFontSize(18);
      label->SetDepth(2);
      label->SetText("[FFDD00]第" + std::to_string(i + 1) + "关[-] 金钱 :star: " + std::to_string(i * 1000));
      labels.push_back(label);
      if (anchored) {
        bg->LeftAnchor.Set(root, 0, 20 + (i % 5) * 280);
        bg->TopAnchor.Set(root, 1, -20 - (i / 5) * 34);
        icon->LeftAnchor.Set(row, 0, 6);
        label->LeftAnchor.Set(row, 0, 40);
      }
    }
  }
  void Frame() {
    engine.RunFrame(1.0 / 60.0);
    ui->BuildDrawList(1280, 720, list);
  }
};

void Report(benchmark::State& state, Screen300& screen) {
  state.counters["draw_calls"] = static_cast<double>(screen.list.Batches.size());
  state.counters["vertices"] = static_cast<double>(screen.list.Vertices.size());
  state.counters["widgets_drawn"] = static_cast<double>(screen.ui->LastStats().Widgets);
}

// Nothing changes: layout, batching and the frame loop only.
void BM_Screen300_Static(benchmark::State& state) {
  Screen300 screen;
  screen.Frame();
  for (auto _ : state) screen.Frame();
  Report(state, screen);
}
BENCHMARK(BM_Screen300_Static)->Unit(benchmark::kMicrosecond);

// The same screen laid out by anchors; nothing moves.
void BM_Screen300_Anchored(benchmark::State& state) {
  Screen300 screen(true);
  screen.Frame();
  for (auto _ : state) screen.Frame();
  Report(state, screen);
}
BENCHMARK(BM_Screen300_Anchored)->Unit(benchmark::kMicrosecond);

// The whole screen fades (a tween on the panel's alpha): no geometry is rebuilt.
void BM_Screen300_Fading(benchmark::State& state) {
  Screen300 screen;
  auto* fade = screen.panel->GetGameObject().AddComponent<TweenAlpha>();
  fade->From = 0.2f;
  fade->To = 1;
  fade->TweenStyle = Tweener::Style::PingPong;
  screen.Frame();
  for (auto _ : state) screen.Frame();
  Report(state, screen);
}
BENCHMARK(BM_Screen300_Fading)->Unit(benchmark::kMicrosecond);

// Every label gets a new text each frame (a worst case: counters everywhere).
void BM_Screen300_AllLabelsChange(benchmark::State& state) {
  Screen300 screen;
  screen.Frame();
  int n = 0;
  for (auto _ : state) {
    ++n;
    for (size_t i = 0; i < screen.labels.size(); ++i)
      screen.labels[i]->SetText("[FFDD00]第" + std::to_string(i + 1) + "关[-] :time: " + std::to_string(n % 1000));
    screen.Frame();
  }
  Report(state, screen);
}
BENCHMARK(BM_Screen300_AllLabelsChange)->Unit(benchmark::kMicrosecond);

// A fresh font rasterizing its first 500 distinct CJK glyphs at 24 pixels.
void BM_Rasterize500CjkGlyphs(benchmark::State& state) {
  int index = 0;
  std::string path = Font::FindSystemFont("zh-cn", &index);
  if (path.empty()) {
    state.SkipWithError("no CJK font installed");
    return;
  }
  size_t pages = 0;
  for (auto _ : state) {
    auto font = Font::Load(path, index);
    for (char32_t c = 0x4E00; c < 0x4E00 + 500; ++c) benchmark::DoNotOptimize(font->GetGlyph(c, 24));
    pages = font->Pages().size();
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_Rasterize500CjkGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
