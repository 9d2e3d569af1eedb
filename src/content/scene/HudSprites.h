#pragma once

namespace tv {

// Paints the sprites the head-up display needs beyond the toolkit's own into the default atlas:
// the toggle key released ("DarkButton2") and pressed ("DarkButton2_press"), and the engine and
// gear icons ("icon_engine", "icon_gear"), the other pictograms ("icon_reverse", "icon_speed",
// "icon_camera", "icon_pause", "icon_zoom_in", "icon_zoom_out", "hud_arrow"), the attitude
// needles ("needle_pitch" drawn 16 degrees up, "needle_roll"), the minimap's bezel and its seven
// markers ("marker_dot", "marker_offscreen" pointing up, "marker_waypoint", "marker_star",
// "marker_zone", "marker_self", "marker_ring"). Painting twice changes nothing.
void RegisterHudSprites();

}  // namespace tv
