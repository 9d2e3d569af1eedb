#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// The loader scene's one job: load the game scene and show how far it got.
class LoadingScript : public Component {
 public:
  // The progress label and the text it shows.
  Ref<Label> ProgressLabel;
  std::string ProgressPercent;
  std::string SceneToLoad = "scene_menu";

  void OnFirstFrame() override { StartTask(Load()); }
  static std::string ProgressText(float progress);

 private:
  Task Load();
};

}  // namespace tv
