/*
 * Turns a broken physics joint into a broken aircraft part. OnCreate notes the joint's threshold,
 * and OnJointBreak later posts the message, detaches the object, reports it to the current
 * flight's PlanePartHandler and may set it on fire. With no flight running the object still comes
 * off, but no part is marked as broken.
 */
#include "flight/JointBreakListener.h"

#include "flight/FlightHandler.h"
#include "flight/FlightManager.h"
#include "flight/PlanePartHandler.h"
#include "platform/core/Log.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "ui/MessageLogManager.h"

namespace tv {

void JointBreakListener::OnCreate() {
  if (!SelfRigidbody) SelfRigidbody = GetComponent<Rigidbody>();
  if (Joint* j = GetComponent<Joint>()) JointBreakForce = j->BreakForce;
}

void JointBreakListener::OnJointBreak(float force) {
  GameObject& self = GetGameObject();
  MessageLogManager::Post(self.Name() + " 分离!", MessageLogManager::MessageType::Critical, false);
  GetTransform().SetParent(nullptr, true);
  if (Rigidbody* rb = SelfRigidbody.Get()) rb->SetInterpolation(Rigidbody::Interpolations::Interpolate);
  Log::Info("Sending part break message about: " + self.Name());
  FlightManager* fm = FlightManager::Instance;
  FlightHandler* fh = fm ? fm->CurrentFlightHandler() : nullptr;
  if (PlanePartHandler* parts = fh ? fh->SelfPlanePartHandler.Get() : nullptr) parts->OnPartBreak(&self);
  // A threshold of 500 needs a force of 1000 for the fire. The check for > 0 keeps an object with
  // no recorded threshold from burning at every break.
  if (fm && fm->FireEffect && JointBreakForce > 0 && force >= 2 * JointBreakForce)
    GetScene().Instantiate(fm->FireEffect, GetTransform().Position(), Quaternion::Identity(), &GetTransform());
}

}  // namespace tv
