#include "content/scene/FlightWorld.h"

#include "platform/assets/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "views/CameraFollow.h"
#include "world/MapChunkManager.h"

namespace tv {

// A low-quality terrain chunk until the real terrain arrives: a named, placed object.
void RegisterTerrainChunks(Engine& engine, const GameContent&) {
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      std::string name = MapChunkManager::ChunkName("PRELOAD", x, y);
      if (engine.GetResources().HasTemplate(name)) continue;
      engine.GetResources().RegisterTemplate(name, [name](Scene& s, Transform* parent) { return s.CreateObject(name, parent); });
    }
}

void BuildFlightWorld(Scene&, const GameContent&, Camera& mainCamera) {
  auto* follow = mainCamera.GetGameObject().AddComponent<CameraFollow>();
  follow->MainCamera = &mainCamera;
}

}  // namespace tv
