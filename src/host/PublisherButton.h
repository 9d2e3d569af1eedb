#pragma once
#include <string>

#include "platform/scene/Component.h"

namespace tv {

// A publisher service button whose visibility the host decides. Each time it becomes active it
// asks the host (SetMethod with the object's name, the callback's name and TestValue); the
// host answers through the callback, and "-1" hides the button. A click opens the service.
class PublisherButton : public Component {
 public:
  std::string TestValue = "-1";
  bool FirstEnable = true;

  void OnCreate() override;
  void OnActivate() override;

 protected:
  PublisherButton(const char* setMethod, const char* callBack, const char* clickMethod)
      : setMethod_(setMethod), callBack_(callBack), clickMethod_(clickMethod) {}

 private:
  const char* setMethod_;
  const char* callBack_;
  const char* clickMethod_;
};

// More games: "SetMoreGame" / "setMoreGame", click "MoreGame".
class NMoreGameManager : public PublisherButton {
 public:
  NMoreGameManager() : PublisherButton("SetMoreGame", "setMoreGame", "MoreGame") {}
};

// Privacy policy: "SetPolicy" / "setPolicy", click "Policy".
class NPolicyManager : public PublisherButton {
 public:
  NPolicyManager() : PublisherButton("SetPolicy", "setPolicy", "Policy") {}
};

}  // namespace tv
