/*
 * Connects the HD map's download to the scene: the chunk manager learns which bundle to expect,
 * the progress manager gets a read-out, and the options screen gets its button. BuildHdMapDownload
 * needs the MapChunkManager to be on the managers' object already. AddHDMapButton stands apart and
 * leaves the button's looks to SetHDMapButtonState.
 */
#include "content/scene/HdMapDownload.h"

#include "content/scene/GameScene.h"
#include "content/scene/MenuStyle.h"
#include "content/scene/SceneContext.h"
#include "content/scene/SceneWidgets.h"
#include "platform/core/Log.h"
#include "platform/widgets/Sprite.h"
#include "world/DownloadProgressManager.h"
#include "world/MapChunkManager.h"
#include "world/SetHDMapButtonState.h"

namespace tv {

void BuildHdMapDownload(GameSceneContext& ctx) {
  auto* chunks = ctx.Managers->GetComponent<MapChunkManager>();
  // The manager is used right below, so without it the build of the download ends here.
  TV_ERR_FAIL_COND_MSG(!chunks, "Game scene: no MapChunkManager for the HD map's download");
  chunks->HDMapBundle = {.Size = ctx.Content.HdMap.HDMapBundleSize, .Sha256 = ctx.Content.HdMap.HDMapBundleSha256};
  chunks->HDMapStallSeconds = ctx.Content.HDMapStallSeconds;

  Scene& scene = ctx.TheScene;
  auto* progress = ctx.Managers->AddComponent<DownloadProgressManager>();
  // The holder starts hidden and is handed over as ProgressContainer, so plate and label appear
  // and vanish together.
  GameObject* holder = HiddenObject(scene, ctx.UiRoot, "HD Download Progress");
  Transform* at = &holder->GetTransform();
  at->SetLocalPosition({0, 262, 0});
  AddSprite(
      scene, at,
      {.name = "Plate", .sprite = "panel", .size = {460, 40}, .depth = 60, .color = Color(0.03f, 0.05f, 0.09f, 0.8f)});
  progress->ProgressLabel = AddLabel(scene, at, {.name = "Progress Label", .size = 24, .depth = 61});
  progress->ProgressContainer = holder;
}

void AddHDMapButton(Scene& scene, Transform* parent, Vector2 pos) {
  // One button, as wide as a row of choices: it offers the download or, once the map is there,
  // its removal; SetHDMapButtonState sets its caption, icon and action.
  const MenuButton b = Style::AddStyledButton(scene, parent,
                                              {.name = "HDMapButton",
                                               .pos = pos,
                                               .size = {352, Style::ThumbSize},
                                               .depth = 20,
                                               .action = MenuButtonHandler::ButtonAction::DownloadHDMap,
                                               .text = "",
                                               .textSize = Style::Small,
                                               .icon = "Downloading Updates-104"});
  auto* state = b.Key->GetGameObject().AddComponent<SetHDMapButtonState>();
  state->SelfLabel = b.Text;
  Transform* icon = b.Key->GetTransform().Find("Icon");
  // The caption arrives with the state, after the style centred the icon as if alone: to the left.
  if (icon) {
    // Moves the icon's centre to 44 from the button's left edge: from x = 0 to 0 - 176 + 44 =
    // -132. The caption shifts right by half of that 44 to sit in the middle of the remaining
    // width.
    const Vector3 at = icon->LocalPosition();
    icon->SetLocalPosition({at.x - 352 / 2.0f + 44, at.y, at.z});
    const Vector3 text = b.Text->GetTransform().LocalPosition();
    b.Text->GetTransform().SetLocalPosition({text.x + 22, text.y, text.z});
  }
  // Stays null when the style made no icon.
  state->SelfSprite = icon ? icon->GetGameObject().GetComponent<Sprite>() : nullptr;
  state->SelfButtonHandler = b.Action;
  // Has to come last: it works on the fields bound above, and the caption is empty until then.
  state->UpdateState();
}

}  // namespace tv
