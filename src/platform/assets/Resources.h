#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assets/BundleCache.h"
#include "platform/scene/Scene.h"
#include "platform/tasks/Jobs.h"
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
  // The template's preparation on a worker; taken on the frame the request is done.
  std::shared_ptr<Job<bool>> preparing_;
};

// The resource registry: templates (object recipes) and assets (textures, clips, meshes) by
// name.
class Resources {
 public:
  void RegisterTemplate(const std::string& name, TemplateBuilder build);
  // A template whose costly part touches no scene object (meshes, grids): `prepare` makes it
  // and keeps it for `build`, and must be safe to call from any thread and more than once. An
  // asynchronous load runs it on a worker, so instantiating afterwards only attaches the parts.
  void RegisterTemplate(const std::string& name, TemplateBuilder build, std::function<void()> prepare);
  // Prepares the named templates at once, spread over the workers (for one-step loads of many).
  void PrepareTemplates(const std::vector<std::string>& names) const;
  const TemplateBuilder* FindTemplate(const std::string& name) const;
  bool HasTemplate(const std::string& name) const { return templates_.count(name) != 0; }

  template <class T>
  void RegisterAsset(const std::string& name, std::shared_ptr<T> asset) {
    loaders_.erase(name);
    assets_[name] = std::move(asset);
  }
  template <class T>
  std::shared_ptr<T> LoadAsset(const std::string& name) const {
    const std::any* a = Find(name);
    if (!a) return nullptr;
    if (auto p = std::any_cast<std::shared_ptr<T>>(a)) return *p;
    return nullptr;
  }
  bool HasAsset(const std::string& name) const { return assets_.count(name) != 0 || loaders_.count(name) != 0; }
  // An asset made on its first load and let go again by UnloadUnusedAssets once nothing but
  // the registry holds it, so only what is in use stays in memory.
  template <class T>
  void RegisterLoader(const std::string& name, std::function<std::shared_ptr<T>()> load) {
    assets_.erase(name);
    loaders_[name] = Loader{.Load = [load] { return std::any(load()); },
                            .Users =
                                [](const std::any& a) {
                                  auto p = std::any_cast<std::shared_ptr<T>>(&a);
                                  return p ? p->use_count() : 0L;
                                }};
  }
  // Whether the asset is in memory now (always, for registered ones).
  bool IsLoaded(const std::string& name) const { return assets_.count(name) != 0; }

  // Completes `frames` frames later (at least one); a template's preparation runs meanwhile on a
  // worker and is waited for then if it is late, so a load takes the same frames on any machine.
  std::shared_ptr<ResourceRequest> LoadAsync(const std::string& name, int frames = 1);
  // Called once per frame by the engine.
  void AdvanceRequests();
  // Releases the loaders' assets nobody else holds; an operation that completes next frame.
  std::shared_ptr<ResourceRequest> UnloadUnusedAssets();

  void Clear();

  // The local cache of asset bundles (advanced with the requests).
  BundleCache& Bundles() { return bundles_; }

 private:
  BundleCache bundles_;
  std::unordered_map<std::string, TemplateBuilder> templates_;
  std::unordered_map<std::string, std::function<void()>> prepares_;
  struct Loader {
    std::function<std::any()> Load;
    std::function<long(const std::any&)> Users;
  };
  // The asset, loaded first if a loader makes it; null when there is none.
  const std::any* Find(const std::string& name) const;
  // Loaded on demand, so a const look-up may fill it.
  mutable std::unordered_map<std::string, std::any> assets_;
  std::unordered_map<std::string, Loader> loaders_;
  std::vector<std::shared_ptr<ResourceRequest>> pending_;
};

}  // namespace tv
