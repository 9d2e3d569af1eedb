#pragma once

namespace tv {

// Paints the sprites the head-up display needs beyond the toolkit's own into the default atlas:
// the toggle key released ("DarkButton2") and pressed ("DarkButton2_press"), and the engine and
// gear icons ("icon_engine", "icon_gear"). Painting twice changes nothing.
void RegisterHudSprites();

}  // namespace tv
