/*
 * Switches one menu button between offering the HD map's download and its removal. UpdateState
 * picks one of two fixed looks from the map manager's availability flag and applies text, sprite,
 * tint and action together. It does not watch the flag, so whoever changes it must call
 * UpdateState afterwards.
 */
#include "world/SetHDMapButtonState.h"

#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "ui/MenuButtonHandler.h"
#include "world/MapChunkManager.h"

namespace tv {

namespace {
struct ButtonLook {
  const char* Text;
  const char* SpriteName;
  Color Tint;
  MenuButtonHandler::ButtonAction Action;
};
const ButtonLook kRemove = {.Text = "Remove HD Map\n[FFAA00](Revert to standard)[-]",
                            .SpriteName = "Delete-104",
                            .Tint = Color(0.772f, 0.239f, 0.239f),
                            .Action = MenuButtonHandler::ButtonAction::RemoveHDMap};
const ButtonLook kDownload = {.Text = "Download HD map\n[44DD44](free)[-] [FFAA00](150 MB)[-]",
                              .SpriteName = "Downloading Updates-104",
                              .Tint = Color(0.321f, 0.772f, 0.239f),
                              .Action = MenuButtonHandler::ButtonAction::DownloadHDMap};
}  // namespace

void SetHDMapButtonState::UpdateState() {
  // With no manager present the map counts as unavailable and the download look is used.
  const bool available = MapChunkManager::Instance && MapChunkManager::Instance->IsHDMapAvailable;
  const ButtonLook& look = available ? kRemove : kDownload;
  if (Label* l = SelfLabel.Get()) l->SetText(look.Text);
  if (Sprite* s = SelfSprite.Get()) {
    s->SetSpriteName(look.SpriteName);
    s->SetColor(look.Tint);
  }
  // Taken from the same look as the text, so a press does what the label says.
  if (MenuButtonHandler* b = SelfButtonHandler.Get()) b->CurrentButtonAction = look.Action;
}

}  // namespace tv
