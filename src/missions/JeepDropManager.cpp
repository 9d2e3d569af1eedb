/*
 * Takes one jeep object through a flight: it is made inactive, placed at the release point and
 * switched on by the drop, and reported back by its own handler on first contact. The drop zone is
 * copied at the release, so a later change of the flight's target does not affect how the landing
 * is judged. A landing only deactivates the jeep, which lets the same object be dropped again
 * until the next spawn or the cleanup destroys it.
 */
#include "missions/JeepDropManager.h"

#include "flight/FlightManager.h"
#include "missions/LevelManager.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"
#include "ui/MessageLogManager.h"
#include "ui/SoundManager.h"

namespace tv {

void JeepDropManager::SpawnJeep() {
  IsJeepDropping = false;
  // One jeep per flight: a new flight replaces the last one's rather than leaving it behind.
  if (GameObject* old = ActiveJeepObject.Get()) GetScene().Destroy(old);
  // Emptied before the new jeep is made, so that if none can be made DropJeep finds no jeep and
  // returns early.
  ActiveJeepObject.Reset();
  if (JeepObject)
    if (GameObject* jeep = GetScene().Instantiate(JeepObject, Vector3::Zero(), Quaternion::Identity())) {
      jeep->SetActive(false);
      ActiveJeepObject = jeep;
    }
  TotalCargo = 3;
  LastLandingDistance = -1;
  CargoWeight = Random::Shared().Range(4000.0f, 6000.0f);
}

void JeepDropManager::DropJeep() {
  GameObject* jeep = ActiveJeepObject.Get();
  if (!jeep) return;
  IsJeepDropping = true;
  // Level 0 uses up no cargo; elsewhere the first drop takes the count from 3 to 2.
  if (LevelManager::Instance && LevelManager::Instance->ActiveLevelID > 0) --TotalCargo;
  if (FlightManager::Instance) StoredWantedDropZone = FlightManager::Instance->CurrentTargetDestination;
  Rigidbody* body = jeep->GetComponent<Rigidbody>();
  // The same body serves every drop, so the speed and spin left from an earlier fall must be
  // cleared.
  if (body) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  if (GameObject* at = JeepSpawnPos.Get()) {
    const Transform& spawn = at->GetTransform();
    jeep->GetTransform().SetPositionAndRotation(spawn.Position(), spawn.Rotation());
    if (body) {
      body->SetPosition(spawn.Position());
      body->SetRotation(spawn.Rotation());
    }
  }
  jeep->SetActive(true);
}

void JeepDropManager::OnJeepLanded(const Vector3& position) {
  IsJeepDropping = false;
  // The distance is kept on every level, but only level 3 goes on to pass or fail the landing.
  LastLandingDistance = Vector3::Distance(position, StoredWantedDropZone);
  LevelManager* lm = LevelManager::Instance;
  if (!lm || lm->ActiveLevelID != 3) return;
  // Strictly less: a landing 499 units away succeeds, one at exactly 500 fails the level.
  if (Vector3::Distance(position, StoredWantedDropZone) < 500) {
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundList::QuickSwish, 1, 1, false);
    MessageLogManager::Post("军用货物成功着陆!", MessageLogManager::MessageType::Success, false);
  } else {
    lm->LevelFailed(LevelManager::FailureReason::JeepMissed, true);
  }
}

void JeepDropManager::CleanupJeep() {
  if (GameObject* jeep = ActiveJeepObject.Get()) GetScene().Destroy(jeep);
  ActiveJeepObject.Reset();
  IsJeepDropping = false;
}

void JeepDropHandler::OnCollisionEnter(const Collision& c) {
  // Tests the bit of the other object's layer. With IgnoredLayers at 0 no layer is ignored, and a
  // contact without an object counts as a landing.
  if (c.gameObject && (Layers::Mask(c.gameObject->Layer()) & IgnoredLayers)) return;
  Landed();
}

void JeepDropHandler::OnTriggerEnter(Collider& other) {
  // The sea is a trigger for everything but seaplanes: a jeep that comes down in it has landed.
  if (other.GetGameObject().HasTag("Water")) Landed();
}

void JeepDropHandler::Landed() {
  GameObject& jeep = GetGameObject();
  // Several contacts can arrive for one landing; the first deactivates the jeep, and later ones
  // stop here instead of being judged again.
  if (!jeep.ActiveInHierarchy()) return;
  if (JeepDropManager::Instance) JeepDropManager::Instance->OnJeepLanded(jeep.GetTransform().Position());
  jeep.SetActive(false);
}

}  // namespace tv
