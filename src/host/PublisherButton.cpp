/*
 * Asks the host whether the button may show and forwards clicks to it; the answer handler is
 * registered in OnCreate, before OnActivate sends the question.
 */
#include "host/PublisherButton.h"

#include "platform/app/HostBridge.h"
#include "platform/scene/GameObject.h"
#include "platform/widgets/Button.h"

namespace tv {

void PublisherButton::OnCreate() {
  HostBridge::Register(*this, callBack_, [this](const std::string& value) {
    if (value == "-1") GetGameObject().SetActive(false);
  });
}

void PublisherButton::OnActivate() {
  HostBridge::Call(setMethod_, {GetGameObject().Name(), callBack_, TestValue});
  // A handler added on each activation would call the host several times per click.
  if (!FirstEnable) return;
  FirstEnable = false;
  if (Button* button = GetGameObject().GetComponent<Button>())
    button->OnClick.Add([method = clickMethod_] { HostBridge::Call(method); });
}

}  // namespace tv
