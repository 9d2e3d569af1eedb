#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/assets/BundleCache.h"
#include "platform/scene/Scene.h"
#include "platform/tasks/Task.h"

namespace tv {

// An asynchronous load of a named resource. It completes on a later frame; a name that is not
// registered never completes (callers that wait on it keep waiting, as the game expects), but
// it is logged once.
class ResourceRequest : public AsyncOperation {
 public:
  bool IsDone() const override { return done_; }
  float Progress() const override { return done_ ? 1.0f : progress_; }
  const TemplateBuilder* Template() const { return done_ ? templ_ : nullptr; }
  template <class T>
  std::shared_ptr<T> Asset() const {
    if (!done_ || !asset_.has_value()) return nullptr;
    if (auto p = std::any_cast<std::shared_ptr<T>>(&asset_)) return *p;
    return nullptr;
  }
  const std::string& Name() const { return name_; }

 private:
  friend class Resources;
  std::string name_;
  bool done_ = false;
  float progress_ = 0;
  int framesLeft_ = 1;
  bool unconditional_ = false;
  const TemplateBuilder* templ_ = nullptr;
  std::any asset_;
};

// The resource registry: templates (object recipes) and assets (textures, clips, meshes) by
// name.
class Resources {
 public:
  void RegisterTemplate(const std::string& name, TemplateBuilder build);
  const TemplateBuilder* FindTemplate(const std::string& name) const;
  bool HasTemplate(const std::string& name) const { return templates_.count(name) != 0; }

  template <class T>
  void RegisterAsset(const std::string& name, std::shared_ptr<T> asset) {
    assets_[name] = std::move(asset);
  }
  template <class T>
  std::shared_ptr<T> LoadAsset(const std::string& name) const {
    auto it = assets_.find(name);
    if (it == assets_.end()) return nullptr;
    if (auto p = std::any_cast<std::shared_ptr<T>>(&it->second)) return *p;
    return nullptr;
  }
  bool HasAsset(const std::string& name) const { return assets_.count(name) != 0; }

  // Completes `frames` frames later (at least one).
  std::shared_ptr<ResourceRequest> LoadAsync(const std::string& name, int frames = 1);
  // Called once per frame by the engine.
  void AdvanceRequests();
  // Releases assets nobody else holds; an operation that completes next frame.
  std::shared_ptr<ResourceRequest> UnloadUnusedAssets();

  void Clear();

  // The local cache of asset bundles (advanced with the requests).
  BundleCache& Bundles() { return bundles_; }

 private:
  BundleCache bundles_;
  std::unordered_map<std::string, TemplateBuilder> templates_;
  std::unordered_map<std::string, std::any> assets_;
  std::vector<std::shared_ptr<ResourceRequest>> pending_;
};

}  // namespace tv
