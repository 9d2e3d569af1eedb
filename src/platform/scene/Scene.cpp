/*
 * Runs the scene: a tree of transforms with lazily cached world poses, the objects that own
 * components, and the hooks those components receive. A component enters through Attach and
 * Register; UpdateLive then decides whether it is live and keeps the per-frame hook lists in step.
 * Passes walk those lists by creation order, so hooks may change the scene under them. Destroy
 * only queues; ProcessDestroys does the teardown and then sweeps the null holes it leaves in the
 * registry.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"

namespace tv {

// ---------------------------------------------------------------------------------------------
// Transform

void Transform::MarkDirty() {
  // The whole subtree is marked, because each descendant's world pose is built from this one.
  dirty_ = true;
  inverseDirty_ = true;
  ++poseVersion_;
  // moveNoted_ keeps a transform in moved_ at most once until TakeMovedTransforms hands the list
  // over. Unwatched transforms are not recorded.
  if (watchers_ && !moveNoted_) {
    moveNoted_ = true;
    owner_->GetScene().moved_.push_back(this);
  }
  for (Transform* c : children_) c->MarkDirty();
}

// Recomputes only when dirty, climbing through dirty ancestors to the first clean one. The world
// rotation is multiplied up separately as a quaternion, so scale in the matrix cannot disturb it.
const Matrix4x4& Transform::LocalToWorldMatrix() const {
  if (dirty_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
      world_ = parent_->LocalToWorldMatrix() * local;
      worldRotation_ = (parent_->Rotation() * localRotation_).Normalized();
    } else {
      world_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return world_;
}

const Matrix4x4& Transform::WorldToLocalMatrix() const {
  // The inverse has its own flag, so it is computed only when somebody asks and is then reused
  // until the next MarkDirty.
  if (inverseDirty_) {
    worldInverse_ = LocalToWorldMatrix().Inverse();
    inverseDirty_ = false;
  }
  return worldInverse_;
}

Vector3 Transform::Position() const {
  const Matrix4x4& m = LocalToWorldMatrix();
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

Quaternion Transform::Rotation() const {
  // Called for its side effect: it brings worldRotation_ up to date.
  LocalToWorldMatrix();
  return worldRotation_;
}

// Multiplies local scales axis by axis up the chain and ignores rotation, so under a rotated
// parent with uneven scale it is only an approximation of the matrix's scale.
Vector3 Transform::LossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

// Stores the point in the parent's space, scale included: under an unrotated parent at x = 10 with
// scale 2, world x = 14 becomes local x = 2.
void Transform::SetPosition(const Vector3& p) {
  if (parent_)
    localPosition_ = parent_->InverseTransformPoint(p);
  else
    localPosition_ = p;
  MarkDirty();
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, so local is the parent's inverse * world.
  if (parent_)
    localRotation_ = (Quaternion::Inverse(parent_->Rotation()) * q).Normalized();
  else
    localRotation_ = q.Normalized();
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q.Normalized();
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

void Transform::SetLocalPose(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = q.Normalized();
  MarkDirty();
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return WorldToLocalMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::InverseTransformVector(const Vector3& v) const { return WorldToLocalMatrix().MultiplyVector(v); }

void Transform::Translate(const Vector3& d, Space space) {
  if (space == Space::World)
    SetPosition(Position() + d);
  else
    SetPosition(Position() + TransformDirection(d));
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  // The side of the product picks the axis: multiplying on the right turns about the object's own
  // axis, on the left about the world's.
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
  } else {
    SetRotation(Quaternion::AngleAxis(degrees, axis) * Rotation());
  }
}

void Transform::Rotate(const Vector3& e, Space space) {
  Quaternion q = Quaternion::Euler(e);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
  Vector3 d = target - Position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation is left
  // alone.
  if (d.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, up));
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would send MarkDirty and the walks up to the root round for ever.
  if (parent == this || (parent && parent->IsChildOf(*this))) {
    Log::Error("Cannot parent " + owner_->Name() + " under itself or its own child");
    return;
  }
  // Read before detaching, since all three depend on the old parent.
  Vector3 wp = Position();
  Quaternion wr = Rotation();
  Vector3 ws = LossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      localPosition_ = parent->InverseTransformPoint(wp);
      localRotation_ = (Quaternion::Inverse(parent->Rotation()) * wr).Normalized();
      Vector3 ps = parent->LossyScale();
      // Divides the parent's scale out: world scale 6 under a parent of scale 2 becomes 3. On an
      // axis where the parent's scale is zero the world value is kept, to avoid dividing by zero.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // Needed even when the local pose is kept, because the new parent changes the world pose.
  MarkDirty();
  // A root counts as having an active parent. This can run activate or deactivate hooks, so the
  // links and pose are already final here.
  owner_->RefreshActiveInHierarchy(parent ? parent->owner_->ActiveInHierarchy() : true);
  owner_->GetScene().BumpStructure();
}

// Follows a path such as "Body/Arm" one child name at a time. Inactive children match too.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with the name wins and there is no going back: with two children named
    // "Body", only the first is searched for "Arm".
    for (Transform* c : cur->children_)
      if (c->owner_->Name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  // An empty path never leaves this transform and gives null rather than the transform itself.
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::SiblingIndex() const {
  // Roots keep no sibling order, so each of them reports 0.
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(this) {}
GameObject::~GameObject() = default;

void GameObject::AddTag(std::string tag) {
  if (HasTag(tag)) return;
  // "Untagged" is a placeholder: the first real tag replaces it as the primary one, and later ones
  // become extras.
  if (tag_ == "Untagged")
    tag_ = std::move(tag);
  else
    extraTags_.push_back(std::move(tag));
}

void GameObject::RemoveTag(std::string_view tag) {
  if (tag_ == tag) {
    // The oldest extra tag moves up to primary, so the object is "Untagged" only when no tag is
    // left.
    if (!extraTags_.empty()) {
      tag_ = extraTags_.front();
      extraTags_.erase(extraTags_.begin());
    } else {
      tag_ = "Untagged";
    }
    return;
  }
  extraTags_.erase(std::remove(extraTags_.begin(), extraTags_.end(), tag), extraTags_.end());
}

bool GameObject::HasTag(std::string_view tag) const {
  if (tag_ == tag) return true;
  return std::find(extraTags_.begin(), extraTags_.end(), tag) != extraTags_.end();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("Layer out of range for " + name_ + ": " + std::to_string(layer));
    return;
  }
  if (layer_ != layer) {
    layer_ = layer;
    scene_->BumpStructure();
  }
}

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (Transform* c : transform_.Children()) c->GetGameObject().SetLayerRecursively(layer);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_.Parent();
  RefreshActiveInHierarchy(p ? p->GetGameObject().ActiveInHierarchy() : true);
  scene_->BumpStructure();
}

// Carries a change of active state down the tree. An object is active only if its own flag and all
// its ancestors' flags are set, so a child switched off itself stays inactive when its parent
// comes back.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  bool changed = now != activeInHierarchy_;
  activeInHierarchy_ = now;
  if (changed) {
    // Index loop: hooks may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      scene_->UpdateLive(c);
      // Going inactive ends the component's tasks. Disabling just the component through SetEnabled
      // does not.
      if (!now) scene_->tasks_.StopOwner(c);
    }
  }
  auto children = transform_.Children();  // hooks may re-parent
  for (Transform* ch : children) ch->GetGameObject().RefreshActiveInHierarchy(now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // The object takes ownership before Register runs, because the create hook may already look the
  // component up with GetComponent.
  components_.push_back(std::move(c));
  scene_->Register(raw);
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }
Scene& Component::GetScene() const { return gameObject_->GetScene(); }

bool Component::IsActiveAndEnabled() const {
  // created_ is false while a construction batch holds the component back, so it does not count as
  // active until its create hook is due.
  return enabled_ && created_ && !destroying_ && gameObject_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  gameObject_->GetScene().UpdateLive(this);
}

TaskHandle Component::StartTask(Task task) {
  // Only the object's state is tested, so a disabled component on an active object can still start
  // tasks.
  if (!gameObject_->ActiveInHierarchy() || destroying_) return {};
  return GetScene().Tasks().Start(std::move(task), this);
}
void Component::StopTask(TaskHandle h) { GetScene().Tasks().Stop(h); }
void Component::StopAllTasks() { GetScene().Tasks().StopOwner(this); }
bool Component::IsTaskRunning(TaskHandle h) const { return GetScene().Tasks().IsRunning(h); }
uint64_t Component::Invoke(std::function<void()> fn, double delay) {
  if (!gameObject_->ActiveInHierarchy() || destroying_) return 0;
  return GetScene().Tasks().Invoke(this, std::move(fn), delay);
}
uint64_t Component::InvokeRepeating(std::function<void()> fn, double delay, double interval) {
  if (!gameObject_->ActiveInHierarchy() || destroying_) return 0;
  // An interval of zero or less becomes 1e-6, so the scheduler is always given a positive step.
  return GetScene().Tasks().Invoke(this, std::move(fn), delay, interval > 0 ? interval : 1e-6);
}
void Component::CancelInvoke(uint64_t id) { GetScene().Tasks().CancelInvoke(id); }
void Component::CancelInvokes() { GetScene().Tasks().CancelInvokes(this); }
bool Component::IsInvoking() const { return GetScene().Tasks().IsInvoking(this); }

// ---------------------------------------------------------------------------------------------
// Scene

Scene::Scene() = default;

Scene::~Scene() {
  // Teardown happens here, while the scene's members still exist for the destroy hooks to use.
  Clear(false);
  tasks_.StopAll();
}

void Scene::LogHookFailure(const Component* c, const char* hook, const char* what) {
  std::string text =
      std::string(hook) + " of a component on " + (c ? c->GetGameObject().Name() : "a destroyed object") + " failed";
  if (what) text += std::string(": ") + what;
  Log::Exception(text);
}

void Scene::TakeMovedTransforms(std::vector<Transform*>& out) {
  out.clear();
  out.swap(moved_);
  // Clearing the flag lets the next move of the same transform be noted again.
  for (Transform* t : out) t->moveNoted_ = false;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  if (parent) {
    // Linked by hand rather than through SetParent: a new object has no components to notify and
    // no world pose to preserve.
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    raw->activeInHierarchy_ = parent->GetGameObject().ActiveInHierarchy();
    raw->transform_.MarkDirty();
  }
  BumpStructure();
  return raw;
}

GameObject* Scene::Instantiate(const TemplateBuilder& build, Transform* parent) {
  Batch b(*this);
  return build ? build(*this, parent) : nullptr;
}

GameObject* Scene::Instantiate(const TemplateBuilder& build, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
  Batch b(*this);
  GameObject* obj = build ? build(*this, parent) : nullptr;
  // Placed while the batch is still open, so the create hooks it holds back already see the final
  // pose.
  if (obj) obj->GetTransform().SetPositionAndRotation(position, rotation);
  return obj;
}

void Scene::Register(Component* c) {
  // Order numbers only rise, so appending keeps the registry in creation order. The hook lists
  // sort by the same number.
  c->order_ = nextOrder_++;
  registry_.push_back(c);
  BumpStructure();
  if (batchDepth_ > 0) {
    pendingCreate_.push_back(c);
    return;
  }
  c->created_ = true;
  RunHook(c, "OnCreate", [c] { c->OnCreate(); });
  // Comes after the create hook, so a component that disabled itself there is never activated.
  UpdateLive(c);
}

void Scene::CloseBatch() {
  // Only the outermost batch runs the hooks; inner ones leave their components pending.
  if (--batchDepth_ > 0) return;
  // Every create hook first, then every activate hook: managers find each other's Instance.
  while (!pendingCreate_.empty()) {
    // Weak handles, because one component's hook may destroy another that is still to be served.
    std::vector<Ref<Component>> batch(pendingCreate_.begin(), pendingCreate_.end());
    // Emptied before any hook runs: a hook that instantiates something closes a batch of its own,
    // which must not find these components again.
    pendingCreate_.clear();
    for (auto& r : batch) {
      Component* c = r.Get();
      if (!c || c->destroying_ || c->created_) continue;
      c->created_ = true;
      RunHook(c, "OnCreate", [c] { c->OnCreate(); });
    }
    for (auto& r : batch)
      if (Component* c = r.Get()) UpdateLive(c);
  }
}

// The one place that switches live_, called after any change to what it depends on. It compares
// the wanted state with the current one, so activate and deactivate hooks strictly alternate and
// repeated calls do nothing.
void Scene::UpdateLive(Component* c) {
  bool should = c->created_ && !c->destroying_ && c->enabled_ && c->gameObject_->ActiveInHierarchy();
  if (should && !c->live_) {
    // Set before the hook: if OnActivate disables its own component, the nested call sees it as
    // live and deactivates it properly.
    c->live_ = true;
    List(c);
    RunHook(c, "OnActivate", [c] { c->OnActivate(); });
  } else if (!should && c->live_) {
    c->live_ = false;
    Unlist(c);
    RunHook(c, "OnDeactivate", [c] { c->OnDeactivate(); });
  }
}

// ---------------------------------------------------------------------------------------------
// Per-frame hook lists

void Scene::Insert(HookList& list, Component* c) {
  // Finds the slot by creation order, so a component that is enabled again returns to its old
  // place: order 5 goes into 3, 7, 9 at index 1. The check below prevents a second entry.
  auto at = std::lower_bound(list.begin(), list.end(), c->order_,
                             [](const HookEntry& e, uint64_t order) { return e.Order < order; });
  if (at == list.end() || at->Item != c) list.insert(at, {c->order_, c});
}

void Scene::Erase(HookList& list, const Component* c) {
  auto at = std::lower_bound(list.begin(), list.end(), c->order_,
                             [](const HookEntry& e, uint64_t order) { return e.Order < order; });
  if (at != list.end() && at->Item == c) list.erase(at);
}

void Scene::List(Component* c) {
  // A component that overrides no per-frame hook is never listed and costs the passes nothing.
  if (!c->hooks_) return;
  if (c->hooks_ & Component::PhysicsStepHook) Insert(physicsStepHooks_, c);
  if (c->hooks_ & Component::FrameHook) Insert(frameHooks_, c);
  if (c->hooks_ & Component::LateFrameHook) Insert(lateFrameHooks_, c);
  // Waits here even without a first-frame hook of its own, because RunPass skips components whose
  // firstFrameDone_ is unset.
  if (!c->firstFrameDone_) Insert(firstFrameWaiting_, c);
  // Tells a running pass that its index may no longer fit the list.
  ++hookListsChanged_;
}

void Scene::Unlist(Component* c) {
  if (!c->hooks_) return;
  if (c->hooks_ & Component::PhysicsStepHook) Erase(physicsStepHooks_, c);
  if (c->hooks_ & Component::FrameHook) Erase(frameHooks_, c);
  if (c->hooks_ & Component::LateFrameHook) Erase(lateFrameHooks_, c);
  Erase(firstFrameWaiting_, c);
  ++hookListsChanged_;
}

bool Scene::IsRegistered(const Component* c) const {
  // Compares addresses without following the pointer, so it can be asked about a component that is
  // already deleted.
  return c && std::find(registry_.begin(), registry_.end(), c) != registry_.end();
}

// Index of the first entry created later than the given order. In 3, 7, 9 the order 7 gives 2; so
// does 8, whose own entry may be gone.
size_t Scene::After(const HookList& list, uint64_t order) {
  return static_cast<size_t>(
      std::upper_bound(list.begin(), list.end(), order, [](uint64_t o, const HookEntry& e) { return o < e.Order; }) -
      list.begin());
}

template <class F>
void Scene::ForEachLive(F&& f) {
  // Components created during the pass wait for the next one.
  ++passDepth_;
  // The count is fixed up front, and the raised passDepth_ holds off SweepRegistry, so indices
  // stay valid and destroyed components show up as null.
  size_t n = registry_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_[i];
    if (c && c->live_) f(c);
  }
  --passDepth_;
}

// Calls the hook of every listed component in creation order. Hooks may activate, deactivate,
// create or destroy components: the pass finds its place again by creation order, and those
// created during it wait for the next pass. A failing hook is logged and the pass goes on.
template <void (Component::*Hook)()>
void Scene::RunPass(HookList& list, const char* hook) {
  const uint64_t limit = nextOrder_;
  ++passDepth_;
  uint64_t last = 0, seen = hookListsChanged_;
  size_t i = 0;
  // The try block surrounds the whole inner loop rather than each call; after an exception the
  // outer loop enters it again and carries on with the next component.
  for (bool done = false; !done;) {
    Component* c = nullptr;
    try {
      for (;;) {
        // Example: with 3, 7, 9 listed, the hook of 7 removes 3. The index was 2, now past the
        // end; searching after 7 gives 1, so 9 still gets its turn.
        if (seen != hookListsChanged_) {
          seen = hookListsChanged_;
          i = After(list, last);
        }
        if (i >= list.size() || list[i].Order >= limit) break;
        c = list[i].Item;
        // The place moves on before the call, so a hook that throws is not called again in this
        // pass.
        last = list[i].Order;
        ++i;
        // A component activated since the last first-frame pass is passed over until
        // RunFirstFrameHooks has served it.
        if (c->firstFrameDone_) (c->*Hook)();
      }
      done = true;
    } catch (const std::exception& e) { LogHookFailure(IsRegistered(c) ? c : nullptr, hook, e.what()); } catch (...) {
      // The hook may have destroyed its own component before throwing, so the name is read only if
      // it is still registered.
      LogHookFailure(IsRegistered(c) ? c : nullptr, hook, nullptr);
    }
  }
  --passDepth_;
}

void Scene::RunPhysicsStepHooks() { RunPass<&Component::OnPhysicsStep>(physicsStepHooks_, "OnPhysicsStep"); }
void Scene::RunFrameHooks() { RunPass<&Component::OnFrame>(frameHooks_, "OnFrame"); }
void Scene::RunLateFrameHooks() { RunPass<&Component::OnLateFrame>(lateFrameHooks_, "OnLateFrame"); }

// Every live component with per-frame hooks has its first frame once, in creation order (the
// others never look at it); served components leave the waiting list.
void Scene::RunFirstFrameHooks() {
  const uint64_t limit = nextOrder_;
  ++passDepth_;
  uint64_t last = 0;
  for (bool done = false; !done;) {
    Component* c = nullptr;
    try {
      for (;;) {
        // Searched afresh each round, since serving an entry removes it and the hook may change
        // the list as well.
        size_t i = After(firstFrameWaiting_, last);
        if (i >= firstFrameWaiting_.size() || firstFrameWaiting_[i].Order >= limit) break;
        c = firstFrameWaiting_[i].Item;
        last = c->order_;
        // Taken off the list and marked done before the hook, so a failing first frame is not
        // repeated and the frame hooks still start.
        firstFrameWaiting_.erase(firstFrameWaiting_.begin() + static_cast<std::ptrdiff_t>(i));
        ++hookListsChanged_;
        c->firstFrameDone_ = true;
        if (c->hooks_ & Component::FirstFrameHook) c->OnFirstFrame();
      }
      done = true;
    } catch (const std::exception& e) {
      LogHookFailure(IsRegistered(c) ? c : nullptr, "OnFirstFrame", e.what());
    } catch (...) { LogHookFailure(IsRegistered(c) ? c : nullptr, "OnFirstFrame", nullptr); }
  }
  --passDepth_;
}

void Scene::BroadcastFocus(bool hasFocus) {
  ForEachLive([hasFocus](Component* c) { RunHook(c, "OnFocus", [c, hasFocus] { c->OnFocus(hasFocus); }); });
}

void Scene::BroadcastQuit() {
  ForEachLive([](Component* c) { RunHook(c, "OnQuit", [c] { c->OnQuit(); }); });
}

// Goes to the first active object of that name. Each live component on it gets the message, even
// after one has handled it, and a single true makes the result true.
bool Scene::SendMessage(std::string_view objectName, std::string_view method, std::string_view argument) {
  GameObject* obj = Find(objectName);
  if (!obj) return false;
  bool handled = false;
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    if (!c->live_) continue;
    RunHook(c, "OnMessage", [&] { handled |= c->OnMessage(method, argument); });
  }
  return handled;
}

GameObject* Scene::Find(std::string_view name) const {
  // Objects are appended as they are created, so among equal names the oldest active one is found.
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* Scene::FindIncludingInactive(std::string_view name) const {
  for (auto& o : objects_)
    if (o->name_ == name) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->transform_.parent_) out.push_back(o.get());
  return out;
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyPending_) return;
  // Only a mark: the object stays active and keeps receiving hooks until ProcessDestroys. Further
  // requests for it are ignored.
  obj->destroyPending_ = true;
  destroyQueue_.emplace_back(obj);
}

void Scene::Destroy(Component* c) {
  if (!c) return;
  // The same component may be queued twice; the second handle is empty by the time it is reached.
  componentDestroyQueue_.emplace_back(c);
}

void Scene::DestroyImmediate(GameObject* obj) {
  if (!obj) return;
  TearDown(obj);
  SweepRegistry();
}

void Scene::SweepRegistry() {
  // A pass that is under way indexes the registry; its holes wait for the end of the frame.
  if (passDepth_ > 0) return;
  std::erase(registry_, nullptr);
}

void Scene::TearDown(GameObject* obj) {
  // Already going with an ancestor (a destroy hook destroying its own children, say).
  if (obj->tearingDown_) return;
  // Children first would run their hooks after the parent's; keep parent-first like activation.
  std::vector<GameObject*> subtree;
  // Each object is taken off the stack before its children go on, so parents precede children.
  // Siblings come out in reverse: children A and B give object, B, A.
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (Transform* c : o->transform_.children_) stack.push_back(&c->GetGameObject());
  }
  for (GameObject* o : subtree) {
    o->destroyPending_ = true;
    o->tearingDown_ = true;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroying_) continue;
      // This flag is what makes UpdateLive see the component as no longer live, run its deactivate
      // hook and unlist it.
      c->destroying_ = true;
      UpdateLive(c);
      tasks_.StopOwner(c);
    }
  }
  // A second round, so the whole subtree is deactivated before the first destroy hook runs.
  // Components whose create hook never ran get no destroy hook.
  for (GameObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->created_) RunHook(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
  // Only the top object hangs on a parent that survives; links inside the subtree are dropped
  // below.
  obj->transform_.DetachFromParent();
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) {
      auto it = std::find(registry_.begin(), registry_.end(), c.get());
      // Leaves a hole instead of erasing, because a pass may be walking the registry by index.
      if (it != registry_.end()) *it = nullptr;
      // Weak handles go empty here, before the memory is freed.
      c->EndLife();
    }
    o->EndLife();
  }
  // Nothing may point at them any more.
  for (GameObject* o : subtree)
    if (o->transform_.moveNoted_) std::erase(moved_, &o->transform_);
  // Delete the objects (children's transforms point into each other, so drop links first).
  for (GameObject* o : subtree) {
    o->transform_.children_.clear();
    o->transform_.parent_ = nullptr;
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](const std::unique_ptr<GameObject>& p) {
                                  return std::find(subtree.begin(), subtree.end(), p.get()) != subtree.end();
                                }),
                 objects_.end());
  BumpStructure();
}

// Follows the order of TearDown for a single component: deactivate, stop tasks, destroy hook, then
// release.
void Scene::RemoveComponentNow(Component* c) {
  if (c->destroying_) return;
  c->destroying_ = true;
  UpdateLive(c);
  tasks_.StopOwner(c);
  if (c->created_) RunHook(c, "OnDestroy", [c] { c->OnDestroy(); });
  auto it = std::find(registry_.begin(), registry_.end(), c);
  if (it != registry_.end()) *it = nullptr;
  auto& list = c->gameObject_->components_;
  for (auto i = list.begin(); i != list.end(); ++i)
    if (i->get() == c) {
      // Keeps the component alive while its slot is erased; it is deleted on leaving this block,
      // when neither the object nor a Ref can reach it.
      std::unique_ptr<Component> keep = std::move(*i);
      list.erase(i);
      keep->EndLife();
      break;
    }
  BumpStructure();
}

void Scene::ProcessDestroys() {
  // Destroys requested by OnDestroy hooks are carried out in the same pass.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The queue is moved out first, because destroy hooks may add requests while this one is being
    // walked; the outer loop picks those up.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& r : comps)
      if (Component* c = r.Get()) RemoveComponentNow(c);
    // Objects come after components, so a component queued together with its object is removed
    // singly first and TearDown no longer finds it.
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : objs)
      if (GameObject* o = r.Get()) TearDown(o);
  }
  SweepRegistry();
}

void Scene::Clear(bool keepPersistent) {
  for (GameObject* root : Roots()) {
    // Persistence is read from the root alone; its whole subtree stays or goes with it.
    if (keepPersistent && root->persistent_) continue;
    Ref<GameObject> r(root);
    if (r) TearDown(root);
  }
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  SweepRegistry();
}

}  // namespace tv
