#pragma once
namespace tv {

struct AppOptions;

// tervalis --headless --scene aircraft-gallery --screenshots DIR: every aircraft offscreen from
// three-quarter front, the side, the top and in a banked turn over terrain, one PNG each
// (DIR/aircraft_NN_VIEW.png), and one line per aircraft "aircraft N: triangles=T draw_calls=D".
int RunAircraftGallery(const AppOptions& options);

}  // namespace tv
