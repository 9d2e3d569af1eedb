#include "platform/assets/Resources.h"

#include "platform/core/Log.h"

namespace tv {

void Resources::RegisterTemplate(const std::string& name, TemplateBuilder build) {
  templates_[name] = std::move(build);
}

const TemplateBuilder* Resources::FindTemplate(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& name, int frames) {
  auto r = std::make_shared<ResourceRequest>();
  r->name_ = name;
  r->framesLeft_ = frames < 1 ? 1 : frames;
  if (!HasTemplate(name) && !HasAsset(name)) Log::Error("Resource not found: " + name);
  pending_.push_back(r);
  return r;
}

void Resources::AdvanceRequests() {
  bundles_.Advance();
  for (auto& r : pending_) {
    if (r->done_) continue;
    if (r->unconditional_) {
      if (--r->framesLeft_ <= 0) r->done_ = true;
      continue;
    }
    auto t = templates_.find(r->name_);
    auto a = assets_.find(r->name_);
    if (t == templates_.end() && a == assets_.end()) continue;  // waits for a registration
    if (--r->framesLeft_ > 0) {
      r->progress_ = 0.5f;
      continue;
    }
    if (t != templates_.end()) r->templ_ = &t->second;
    if (a != assets_.end()) r->asset_ = a->second;
    r->done_ = true;
  }
  std::erase_if(pending_, [](const std::shared_ptr<ResourceRequest>& r) { return r->done_; });
}

std::shared_ptr<ResourceRequest> Resources::UnloadUnusedAssets() {
  // Assets are shared handles: the registry keeps what it registered; nothing here is
  // reloadable from disk yet, so unloading only completes the operation.
  auto r = std::make_shared<ResourceRequest>();
  r->name_ = "<unload>";
  r->unconditional_ = true;
  r->framesLeft_ = 1;
  pending_.push_back(r);
  return r;
}

void Resources::Clear() {
  templates_.clear();
  assets_.clear();
  pending_.clear();
}

}  // namespace tv
