/*
 * Lets the host switch the banner placeholder on and off through two callbacks registered at
 * creation.
 */
#include "host/VirtualBannerManager.h"

#include "platform/app/HostBridge.h"
#include "platform/core/Log.h"

namespace tv {

void VirtualBannerManager::OnCreate() {
  // The newest manager takes over Instance.
  Instance = this;
  HostBridge::Register(*this, "ShowBanner", [this](const std::string&) { ShowBanner(); });
  HostBridge::Register(*this, "HideBanner", [this](const std::string&) { HideBanner(); });
}

void VirtualBannerManager::OnDestroy() {
  // An older manager destroyed after a newer one was created must not clear the newer one's
  // pointer.
  if (Instance == this) Instance = nullptr;
}

void VirtualBannerManager::ShowBanner() {
  TV_ERR_FAIL_COND_MSG(!VirtualBanner, "VirtualBannerManager: no VirtualBanner");
  VirtualBanner->SetActive(true);
}

void VirtualBannerManager::HideBanner() {
  TV_ERR_FAIL_COND_MSG(!VirtualBanner, "VirtualBannerManager: no VirtualBanner");
  VirtualBanner->SetActive(false);
}

}  // namespace tv
