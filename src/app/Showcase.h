#pragma once

namespace tv {

class Scene;

// A small scene that shows the media layer at work: a heightfield patch with a flattened runway,
// a primitive aircraft, a sky dome blending two panoramas, fog, rain, runway lights, a contrail,
// a UI overlay with Chinese mark-up text, and a looping sound.
void BuildShowcase(Scene& scene);

}  // namespace tv
