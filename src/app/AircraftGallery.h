#pragma once
#include <memory>
#include <string>

namespace tv {

struct AppOptions;
struct GameContent;
class Camera;
class Engine;
class GameObject;
class PartsRenderer;
class RenderSystem;

// tervalis --headless --scene aircraft-gallery --screenshots DIR: every aircraft offscreen from
// three-quarter front, the side, the top and in a banked turn over terrain, one PNG each
// (DIR/aircraft_NN_VIEW.png), and one line per aircraft "aircraft N: triangles=T draw_calls=D".
int RunAircraftGallery(const AppOptions& options);

// The gallery's stage: fields, a runway, the sun and a camera, with one aircraft at a time posed
// for each view.
class GalleryStage {
 public:
  static constexpr int ViewCount = 4;
  enum Views { Front = 0, Side = 1, Top = 2, Turn = 3 };
  static const char* ViewName(int view);

  GalleryStage(Engine& engine, RenderSystem& render, const GameContent& content);
  // Builds aircraft `id` in place of the last one; false (logged) when it cannot be built.
  bool Load(int id);
  // Poses the aircraft and the camera for the view.
  void Pose(int view);
  void Render();

  GameObject* Aircraft() const { return aircraft_; }
  PartsRenderer* Look() const { return look_; }
  Camera& View() const { return *camera_; }

 private:
  Engine& engine_;
  RenderSystem& render_;
  const GameContent& content_;
  Camera* camera_ = nullptr;
  GameObject* aircraft_ = nullptr;
  PartsRenderer* look_ = nullptr;
  float size_ = 1, standHeight_ = 0;
};

}  // namespace tv
