#include "host/NEmailManager.h"

#include "platform/app/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"

namespace tv {

void NEmailManager::OnActivate() {
  if (Button* button = GetGameObject().GetComponent<Button>()) button->SetEnabled(false);
  TV_ERR_FAIL_COND_MSG(!label, "NEmailManager on " + GetGameObject().Name() + ": no label");
  // The host answers the label's object; the scene sets the label after the component is made.
  if (!registered_) {
    registered_ = true;
    HostBridge::Register(*label, "setEmail", [this](const std::string& value) { setEmail(value); });
  }
  HostBridge::Call("SetEmail", {label->GetGameObject().Name(), "setEmail", TestValue});
}

void NEmailManager::setEmail(const std::string& value) {
  Label* l = label.Get();
  TV_ERR_FAIL_COND_MSG(!l, "NEmailManager on " + GetGameObject().Name() + ": no label");
  if (value == "-1") {
    l->GetGameObject().SetActive(false);
    return;
  }
  // The host's text is shown as typed: its brackets and colons are no colour tags or symbols.
  l->SetSupportMarkup(false);
  l->SetText("客服邮箱：" + value + "@" + MailDomain);
}

}  // namespace tv
