/*
 * Small components that copy or derive a pose, or sample a state, mostly once per frame. Each
 * works alone through its own references and shares no state with the others. Where a reference is
 * empty, the per-frame followers skip the frame and leave their object where it was.
 */
#include "world/SceneHelpers.h"

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Transform.h"

namespace tv {

void ReflectionProbeCameraMirror::OnFrame() {
  GameObject* probe = Probe.Get();
  Camera* cam = MainCamera.Get();
  if (!probe || !cam) return;
  const Vector3 c = cam->GetTransform().LocalPosition();
  // Only local z changes sign: a camera at (10, 5, -30) puts the probe at (10, 5, 30). Both
  // positions are local, so the mirror plane is z = 0 of the parents' space.
  probe->GetTransform().SetLocalPosition({c.x, c.y, -c.z});
}

void MakeCubemap::OnCreate() {
  Camera* cam = SelfCamera.Get();
  TV_ERR_FAIL_COND_MSG(!cam || !InCubemap,
                       "MakeCubemap on " + GetGameObject().Name() + " needs a camera and a cube map");
  cam->RenderToCubemap(InCubemap);
}

void ShadowFollow::OnFrame() {
  GameObject* target = FollowTransform.Get();
  if (!target) return;
  const Transform& f = target->GetTransform();
  // Height is added along world up but the other two offsets along the target's own axes, so they
  // turn with it.
  GetTransform().SetPosition(f.Position() + Vector3::Up() * Offset.y + f.Right() * Offset.x + f.Forward() * Offset.z);
  GetTransform().SetEulerAngles({90, 0, 0});
}

void AudioFollower::OnFrame() {
  GameObject* cam = PrimaryCamera.Get();
  if (!cam) return;
  GetTransform().SetPositionAndRotation(cam->GetTransform().Position(), cam->GetTransform().Rotation());
}

void AmIVisible::OnCreate() { SelfRenderer = GetComponent<Renderer>(); }

// Without a renderer on the object this stays false.
void AmIVisible::OnFrame() { IsVisible = SelfRenderer && SelfRenderer->IsVisible(); }

void CharacterRotateTowardPlayer::OnFrame() {
  LevelManager* lm = LevelManager::Instance;
  FlightManager* fm = FlightManager::Instance;
  if (!lm || !fm || lm->ActiveLevelState != LevelManager::PlayerLevelStates::Ingame) return;
  FlightHandler* fh = fm->CurrentFlightHandler();
  if (!fh || !fh->SelfRigidbody) return;
  const Vector3 to = (GetTransform().Position() - fh->SelfRigidbody->Position()).Normalized();
  const Vector3 e = GetTransform().EulerAngles();
  GetTransform().SetEulerAngles({to.x, e.y, e.z});
}

}  // namespace tv
