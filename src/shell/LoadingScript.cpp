#include "shell/LoadingScript.h"

#include "platform/core/Mathf.h"
#include "platform/loop/Engine.h"
#include "platform/widgets/Label.h"

namespace tv {

std::string LoadingScript::ProgressText(float p) {
  // Loads report at most 0.9 until the scene is switched in, so a tenth is added on top.
  float shown = Mathf::Clamp(p + p / 10.0f, 0.0f, 1.0f);
  return "加载中.. (" + std::to_string(Mathf::RoundToInt(shown * 100.0f)) + "%)";
}

Task LoadingScript::Load() {
  for (int i = 0; i < 5; ++i) co_await EndOfFrame{};
  auto op = Engine::Current().LoadSceneAsync(SceneToLoad);
  while (!op->IsDone()) {
    ProgressPercent = ProgressText(op->Progress());
    if (Label* l = ProgressLabel.Get()) l->SetText(ProgressPercent);
    co_await NextFrame{};
  }
}

}  // namespace tv
