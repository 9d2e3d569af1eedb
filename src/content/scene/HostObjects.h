#pragma once

namespace tv {

struct GameSceneContext;
class Transform;

// The advert timer and the banner's reserved area: in every game scene (with no host their
// calls do nothing).
void BuildHostObjects(GameSceneContext& ctx);

// The publisher's service buttons along the foot of the options card: more games, privacy
// policy, the service mail address and clearing all data. Built hidden unless a host is there,
// so the desktop shows no buttons that do nothing.
void BuildPublisherButtons(GameSceneContext& ctx, Transform& card);

}  // namespace tv
