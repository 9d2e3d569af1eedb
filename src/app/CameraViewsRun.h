#pragma once

namespace tv {

struct AppOptions;

// --scene camera-views --screenshots DIR: every aircraft held in the air 300 units over the first
// runway, drawn from the chase view and each of its viewpoints into
// DIR/aircraft-NN-view-K.png; prints "camera-views: aircraft=A views=V". Returns the exit status.
int RunCameraViews(const AppOptions& options);

}  // namespace tv
