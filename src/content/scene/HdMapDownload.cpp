#include "content/scene/HdMapDownload.h"

#include "content/scene/GameScene.h"
#include "content/scene/SceneContext.h"
#include "content/scene/SceneWidgets.h"
#include "platform/core/Log.h"
#include "world/DownloadProgressManager.h"
#include "world/MapChunkManager.h"

namespace tv {

void BuildHdMapDownload(GameSceneContext& ctx) {
  auto* chunks = ctx.Managers->GetComponent<MapChunkManager>();
  TV_ERR_FAIL_COND_MSG(!chunks, "Game scene: no MapChunkManager for the HD map's download");
  chunks->HDMapBundle = {.Size = ctx.Content.HdMap.HDMapBundleSize, .Sha256 = ctx.Content.HdMap.HDMapBundleSha256};
  chunks->HDMapStallSeconds = ctx.Content.HDMapStallSeconds;

  Scene& scene = ctx.TheScene;
  auto* progress = ctx.Managers->AddComponent<DownloadProgressManager>();
  GameObject* holder = HiddenObject(scene, ctx.UiRoot, "HD Download Progress");
  Transform* at = &holder->GetTransform();
  at->SetLocalPosition({0, 262, 0});
  AddSprite(
      scene, at,
      {.name = "Plate", .sprite = "panel", .size = {460, 40}, .depth = 60, .color = Color(0.03f, 0.05f, 0.09f, 0.8f)});
  progress->ProgressLabel = AddLabel(scene, at, {.name = "Progress Label", .size = 24, .depth = 61});
  progress->ProgressContainer = holder;
}

}  // namespace tv
