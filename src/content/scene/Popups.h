#pragma once

namespace tv {

class GameObject;
class Scene;
class Transform;
struct GameContent;

// The overlays that carry the game's text to the player: the message, question and feedback
// popups and the reward notice, each a hidden root under the UI with its manager on `managers`.
void BuildPopups(Scene& scene, GameObject& managers, Transform* uiRoot, const GameContent& content);

}  // namespace tv
