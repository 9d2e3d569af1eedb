#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tv {

class Label;

// The customer-service address: the host gives the mailbox ("SetEmail" / "setEmail"); the label
// shows it with the service's mail domain (a setting). Not clickable.
class NEmailManager : public Component {
 public:
  Ref<Label> label;
  std::string TestValue = "-1";
  std::string MailDomain;

  void OnActivate() override;
  void setEmail(const std::string& value);

 private:
  bool registered_ = false;
};

}  // namespace tv
