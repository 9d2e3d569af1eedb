/*
 * Shared base for render tests: a derived test calls SetUpRender with a backend before it touches
 * render or camera, fills the engine's scene through AddCamera and AddBox, then calls Frame to run
 * it. Screen, quality and render settings are static state that outlives a single test, so they
 * are reset both before the system is built and in TearDown.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/app/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"

namespace tv::test {

// An engine with a render system on the given backend, a 1280x720 screen and default
// render state; one camera at the origin looking along +z.
class RenderFixture : public ::testing::Test {
 protected:
  void SetUpRender(std::unique_ptr<RenderBackend> backend) {
    Screen::Reset();
    Screen::SetSize(1280, 720);
    QualitySettings::Reset();
    RenderSettings::Reset();
    Layers::ResetToDefaults();
    // Ownership of the backend passes to the system and on to the engine; render only borrows the
    // result and is valid as long as engine.
    render = &engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
    camera = AddCamera("Main Camera", {0, 0, 0});
  }
  void TearDown() override {
    QualitySettings::Reset();
    RenderSettings::Reset();
    Screen::Reset();
  }
  Camera* AddCamera(const std::string& name, const Vector3& pos, const Vector3& euler = {}) {
    GameObject* go = engine.GetScene().CreateObject(name);
    go->GetTransform().SetPosition(pos);
    go->GetTransform().SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
  MeshRenderer* AddBox(const std::string& name, const Vector3& pos, std::shared_ptr<Material> mat = nullptr,
                       float size = 1.0f) {
    GameObject* go = engine.GetScene().CreateObject(name);
    go->GetTransform().SetPosition(pos);
    // Each box without a given material gets its own, so changing one box leaves the others alone;
    // pass mat to share one.
    if (!mat) mat = std::make_shared<Material>();
    return go->AddComponent<MeshRenderer>(Mesh::CreateBox({size, size, size}), mat);
  }
  void Frame(int n = 1) { HeadlessDriver(engine).Step(n); }

  Engine engine;
  RenderSystem* render = nullptr;
  Camera* camera = nullptr;
};

}  // namespace tv::test
