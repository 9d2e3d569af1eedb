/*
 * Keeps templates, assets and loaders by name, and turns asynchronous loads into requests that
 * finish over frames. LoadAsync queues a request and starts the template's preparation on a
 * worker; AdvanceRequests counts the frames down, collects that work and fills in the result. Find
 * runs a loader on the first use of its asset, and UnloadUnusedAssets drops the result again.
 */
#include "platform/assets/Resources.h"

#include "platform/core/Log.h"

namespace tv {

void Resources::RegisterTemplate(const std::string& name, TemplateBuilder build) {
  templates_[name] = std::move(build);
  // Without this a preparation from an earlier registration would still run for the new template.
  prepares_.erase(name);
}

void Resources::RegisterTemplate(const std::string& name, TemplateBuilder build, std::function<void()> prepare) {
  templates_[name] = std::move(build);
  if (prepare)
    prepares_[name] = std::move(prepare);
  else
    prepares_.erase(name);
}

// Names without a preparation are skipped; one listed twice is prepared twice.
void Resources::PrepareTemplates(const std::vector<std::string>& names) const {
  std::vector<const std::function<void()>*> work;
  for (const std::string& name : names)
    if (auto it = prepares_.find(name); it != prepares_.end()) work.push_back(&it->second);
  Jobs::ParallelFor(work.size(), [&](size_t i) { (*work[i])(); });
}

namespace {
// A failed preparation is only logged, so the request still completes.
void TakePreparation(ResourceRequest& r, std::shared_ptr<Job<bool>>& job) {
  if (!job) return;
  try {
    job->Take();
  } catch (const std::exception& e) {
    // The template prepares again when it is built, on the main thread.
    Log::Error("Preparing resource " + r.Name() + " failed: " + e.what());
  }
  job.reset();
}
}  // namespace

const TemplateBuilder* Resources::FindTemplate(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& name, int frames) {
  auto r = std::make_shared<ResourceRequest>();
  r->name_ = name;
  r->framesLeft_ = frames < 1 ? 1 : frames;
  if (!HasTemplate(name) && !HasAsset(name)) Log::Error("Resource not found: " + name);
  // The job gets its own copy of the function, so registering the name again does not disturb a
  // running worker.
  if (auto p = prepares_.find(name); p != prepares_.end())
    r->preparing_ = Job<bool>::Start([prepare = p->second] {
      prepare();
      return true;
    });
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
    const bool asset = HasAsset(r->name_);
    if (t == templates_.end() && !asset) continue;  // waits for a registration
    // Counts only frames on which the name is registered. With 3 frames, two calls report half
    // progress and the third completes.
    if (--r->framesLeft_ > 0) {
      r->progress_ = 0.5f;
      continue;
    }
    TakePreparation(*r, r->preparing_);
    // Map elements do not move, so this pointer survives later registrations, but not Clear.
    if (t != templates_.end()) r->templ_ = &t->second;
    // The copy shares ownership, so UnloadUnusedAssets keeps the asset while the request lives.
    if (const std::any* a = asset ? Find(r->name_) : nullptr) r->asset_ = *a;
    r->done_ = true;
  }
  std::erase_if(pending_, [](const std::shared_ptr<ResourceRequest>& r) { return r->done_; });
}

const std::any* Resources::Find(const std::string& name) const {
  if (auto it = assets_.find(name); it != assets_.end()) return &it->second;
  auto l = loaders_.find(name);
  if (l == loaders_.end()) return nullptr;
  // The loader runs before the element is created, so one that throws leaves no empty entry
  // behind.
  return &(assets_[name] = l->second.Load());
}

std::shared_ptr<ResourceRequest> Resources::UnloadUnusedAssets() {
  // Registered assets stay; what a loader made goes once the registry is its only holder.
  for (const auto& [name, loader] : loaders_)
    if (auto it = assets_.find(name); it != assets_.end() && loader.Users(it->second) <= 1) assets_.erase(it);
  // The release has already happened; the request only gives callers a frame to wait for.
  auto r = std::make_shared<ResourceRequest>();
  r->name_ = "<unload>";
  r->unconditional_ = true;
  r->framesLeft_ = 1;
  pending_.push_back(r);
  return r;
}

void Resources::Clear() {
  templates_.clear();
  prepares_.clear();
  assets_.clear();
  loaders_.clear();
  pending_.clear();
}

}  // namespace tv
