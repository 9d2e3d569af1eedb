/*
 * Applies option changes made with buttons and volume sliders. A press asks SetButton for the
 * opposite of the button's state; SetButton finds the button by its action, updates its look and
 * that of an exclusive group, passes the value to GameManager and saves the settings. Sliders
 * bypass SetButton: they take their position from the stored settings when activated and send
 * later changes straight to GameManager.
 */
#include "ui/OptionsButtonManager.h"

#include "persistence/SaveDataManager.h"
#include "platform/core/Log.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "shell/GameManager.h"
#include "ui/MessagePopupHandler.h"
#include "ui/SoundManager.h"

namespace tv {

using A = OptionsButtonManager::ButtonAction;

namespace {
// SetValues takes strings, so the pointers are needed only during the call and may come from a
// temporary, as the difficulty texts do. The popup does not pause the game.
void Explain(const char* title, const char* body) {
  if (MessagePopupHandler::Instance) MessagePopupHandler::Instance->SetValues(title, body, "点击继续!", false);
}
const char* kDifficultyBody = "困难程度影响飞机的降落, 你必须在更高的难度下更温和地着陆!\n\n";
}  // namespace

// The first handler found with this action is used. Without one nothing is applied or saved, so a
// setting can be changed here only if some group holds a button for it.
bool OptionsButtonManager::SetButton(ButtonAction action, bool Enabled, bool ScriptAction) {
  OptionHandlerGroups* group = nullptr;
  OptionsButtonHandler* handler = nullptr;
  for (auto& g : OptionButtonHandlers) {
    for (auto& h : g.OptionButtonHandlers)
      if (h && h->CurrentButtonAction == action) {
        group = &g;
        handler = h.Get();
        break;
      }
    if (handler) break;
  }
  if (!handler) return false;
  if (group->OnlyAllowOneActive) {
    // An exclusive group is never switched off through its active button: that request is refused.
    // Another choice clears the group first; with High on, a request for Low turns High off, then
    // Low on.
    if (!Enabled) return false;
    for (auto& h : group->OptionButtonHandlers)
      if (h && h->IsEnabled) h->ToggleState();
  }
  // The loop above also switches off this very button if it was already the active choice; this
  // turns it back on.
  if (handler->IsEnabled != Enabled) handler->ToggleState();

  GameManager* gm = GameManager::Instance;
  // The popups explain a player's choice; a script setting the same option shows none.
  bool explain = Enabled && !ScriptAction;
  if (gm) {
    switch (action) {
      case A::ToggleNotifications: gm->SetNotifications(Enabled); break;
      case A::ToggleNotificationsVibration: gm->SetNotificationsVibration(Enabled); break;
      case A::ToggleNotificationsSound: gm->SetNotificationsSound(Enabled); break;
      case A::ToggleSound: gm->SetSound(Enabled); break;
      case A::ToggleSoundMusic: gm->SetSoundMusic(Enabled); break;
      case A::ToggleSoundEffects: gm->SetSoundEffects(Enabled); break;
      case A::SetQualityHigh: gm->SetQualityLevel(QualityLevels::High, true); break;
      case A::SetQualityMedium: gm->SetQualityLevel(QualityLevels::Mid, true); break;
      case A::SetQualityLow: gm->SetQualityLevel(QualityLevels::Low, true); break;
      case A::SetTiltControls: gm->SetControlMethod(ControlModes::Accelerometer); break;
      case A::SetButtonControls: gm->SetControlMethod(ControlModes::Buttons); break;
      case A::ToggleBatterySave:
        if (explain)
          Explain("省电模式",
                  "省电模式会限制游戏的帧率，因此您的设备无需努力工作!\n\n[c][FF3333]降低质量水平也将提高电池使用率![-]"
                  "[/c]");
        gm->SetBatterySave(Enabled);
        break;
      case A::SetDifficultyHard:
        gm->SetDifficultyLevel(DifficultyLevels::Hard, true);
        if (explain)
          Explain("困难模式",
                  (std::string(kDifficultyBody) + "[c][FF3333]困难模式 [FF9933]10% 额外奖励[-]![-][/c]").c_str());
        break;
      case A::SetDifficultyNormal:
        gm->SetDifficultyLevel(DifficultyLevels::Normal, true);
        if (explain)
          Explain("一般模式",
                  (std::string(kDifficultyBody) + "[c][FF3333]一般模式 [FF9933]5% 额外奖励[-]![-][/c]").c_str());
        break;
      case A::SetDifficultyEasy:
        gm->SetDifficultyLevel(DifficultyLevels::Easy, true);
        if (explain)
          Explain("简单模式",
                  (std::string(kDifficultyBody) + "[c][FF3333]简单模式 [ff9933]没有奖励[-]![-][/c]").c_str());
        break;
    }
  }
  if (SaveDataManager::Instance) SaveDataManager::Instance->SaveSingle(SaveDataTypes::SavedData_Settings);
  return true;
}

void OptionsButtonHandler::OnPress(bool IsDown) {
  if (!IsDown) return;
  TV_ERR_FAIL_COND_MSG(!OptionsButtonManager::Instance, "OptionsButtonHandler: no OptionsButtonManager");
  // A refused press, such as one on the active choice of an exclusive group, makes no click.
  if (OptionsButtonManager::Instance->SetButton(CurrentButtonAction, !IsEnabled, false) && SoundManager::Instance)
    SoundManager::Instance->PlaySound(SoundManager::SoundList::MenuButtonClick, 1, 1, false);
}

// Changes the flag and the look, not the setting behind them; SetButton is what keeps the two
// together.
void OptionsButtonHandler::ToggleState() {
  IsEnabled = !IsEnabled;
  if (Sprite* sprite = SelfToggleSprite.Get(); sprite && OptionsButtonManager::Instance)
    sprite->SetSpriteName(IsEnabled ? OptionsButtonManager::Instance->EnabledSpriteName
                                    : OptionsButtonManager::Instance->DisabledSpriteName);
  if (!ChildWidgets.empty()) SetChildState(IsEnabled);
}

void OptionsButtonHandler::ToggleState(bool ForceState) {
  if (IsEnabled != ForceState) ToggleState();
}

void OptionsButtonHandler::SetChildState(bool Enabled) {
  for (const Ref<Widget>& w : ChildWidgets)
    if (Widget* widget = w.Get()) widget->SetAlpha(Enabled ? 1.0f : 0.3f);
}

void VolumeBarHandler::OnCreate() {
  if (!SelfBar) SelfBar = GetGameObject().GetComponent<Slider>();
  if (Slider* bar = SelfBar.Get()) {
    // The callback goes through a Ref and checks it on each change, so it does nothing once the
    // handler is gone.
    Ref<VolumeBarHandler> self(this);
    bar->OnChange.Add([self](float) {
      if (VolumeBarHandler* h = self.Get()) h->OnVolumeChanged();
    });
  }
}

void VolumeBarHandler::OnActivate() {
  Slider* bar = SelfBar.Get();
  const SaveDataManager* sdm = SaveDataManager::Instance;
  if (!bar || !sdm) return;
  const SettingsStore& s = sdm->PlayerSettings;
  // Set without notifying, or loading the stored volume would come back through OnVolumeChanged as
  // if the player had moved the slider.
  bar->SetValueWithoutNotify(SelectedMode == VolumeBarMode::Music ? s.SoundMusicVolume : s.SoundEffectsVolume);
  HasSettingsLoaded = true;
}

void VolumeBarHandler::OnVolumeChanged() {
  // The slider reports its own set-up before it was ever shown: that is not the player.
  if (!HasSettingsLoaded) return;
  Slider* bar = SelfBar.Get();
  GameManager* gm = GameManager::Instance;
  if (!bar || !gm) return;
  if (SelectedMode == VolumeBarMode::Music)
    gm->SetSoundMusicVolume(bar->Value());
  else
    gm->SetSoundEffectsVolume(bar->Value());
}

}  // namespace tv
