/*
 * Builds a small UI world for a widget test: it sizes the window, adds a UiSystem to an engine and
 * puts a UiRoot on an object in the scene. Helpers create objects below that root, step frames
 * through the headless driver, build draw lists without a frame and inject pointer events in
 * window pixels. The Screen size outlives the fixture, so the destructor resets it.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/app/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/UiSystem.h"
#include "platform/widgets/Widget.h"

namespace tv::test {

// An engine with the UI system and one root on a 1280x720 window (one unit per pixel).
class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    Screen::SetSize(1280, 720);
    ui = &engine.AddSystem(std::make_unique<UiSystem>());
    rootObject = engine.GetScene().CreateObject("UI Root");
    root = rootObject->AddComponent<UiRoot>();
  }
  ~UiFixture() override { Screen::Reset(); }

  Scene& GetScene() { return engine.GetScene(); }
  GameObject* Object(const std::string& name, GameObject* parent = nullptr, Vector3 pos = {}) {
    // pos is local to the parent. With none given that is the UI root, whose origin is the
    // window's centre.
    GameObject* o = GetScene().CreateObject(name, &(parent ? parent : rootObject)->GetTransform());
    o->GetTransform().SetLocalPosition(pos);
    return o;
  }
  template <class T>
  T* Add(const std::string& name, GameObject* parent = nullptr, Vector3 pos = {}) {
    return Object(name, parent, pos)->AddComponent<T>();
  }
  void Frames(int n = 1) { driver.Step(n); }
  UiDrawList Draw(int w = 1280, int h = 720) {
    UiDrawList list;
    ui->BuildDrawList(w, h, list);
    return list;
  }
  // A widget's centre in window pixels.
  Vector2 PixelCentre(const Widget& w) {
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre whatever the pivot.
    auto c = w.WorldCorners();
    return root->WorldToScreen((c[0] + c[2]) * 0.5f);
  }
  void Press(int id, Vector2 p) { ui->InjectPointer(id, PointerEvent::Phase::Down, p.x, p.y); }
  void MoveTo(int id, Vector2 p) { ui->InjectPointer(id, PointerEvent::Phase::Move, p.x, p.y); }
  void Release(int id, Vector2 p) { ui->InjectPointer(id, PointerEvent::Phase::Up, p.x, p.y); }

  Engine engine;
  // Must stay below engine: members are built in declaration order and this initialiser uses it.
  HeadlessDriver driver{engine, 1.0 / 60.0};
  UiSystem* ui = nullptr;
  GameObject* rootObject = nullptr;
  UiRoot* root = nullptr;
};

}  // namespace tv::test
