/*
 * Pairs the tutorial's anchors with the names of the display's objects. It holds names and no
 * pointers, so the table needs no scene to exist, but an object renamed in the scene has to be
 * renamed here as well; "ZoomInButton", "Camera Button" and "Minimap", for instance, are set in
 * HudMinimap.cpp.
 */
#include "content/scene/HudTargets.h"

namespace tv {

const std::array<HudTarget, 33>& TutorialHudTargets() {
  // Made once, on the first call, so the returned reference stays good afterwards. The size is
  // fixed at 33: an extra row would not compile, while a missing one would leave null names at the
  // end. Rows may share an object, as the four joystick anchors do.
  static const std::array<HudTarget, 33> kTargets = {{
      {"Arrow_EngineButton", "Engine Button"},
      {"Arrow_LandingGearButton", "Gear Button"},
      {"Arrow_DrivingGearButton", "Drive Button"},
      {"Arrow_GameplayButtons", "Cockpit Buttons"},
      {"Arrow_Altimeter", "Altitude Gauge"},
      {"Arrow_SwitchCameraButton", "Camera Button"},
      {"Arrow_MenuButton", "PauseButton"},
      {"Arrow_Minimap", "Minimap"},
      {"Arrow_Speedometer", "Speed Gauge"},
      {"Arrow_Throttle", "Throttle Frame"},
      {"Arrow_MinimapZoomIn", "ZoomInButton"},
      {"Arrow_MinimapZoomOut", "ZoomOutButton"},
      {"Arrow_NotifcationBox", "Message Log"},
      {"Light_EngineButton", "Engine Button"},
      {"Light_LandingGearButton", "Gear Button"},
      {"Light_DrivingGearButton", "Drive Button"},
      {"Light_SwitchCameraButton", "Camera Button"},
      {"Light_MenuButton", "PauseButton"},
      {"Light_Minimap", "Minimap"},
      {"Light_MinimapZoomIn", "ZoomInButton"},
      {"Light_MinimapZoomOut", "ZoomOutButton"},
      {"Hand_ThrottleBottom", "Middle Throttle"},
      {"Hand_ThrottleTop", "Middle Throttle"},
      {"Hand_JoystickCenter", "Joystick Background"},
      {"Hand_JoystickBottom", "Joystick Background"},
      {"Hand_JoystickTop", "Joystick Background"},
      {"Pos_Joystick", "Joystick Background"},
      {"Arrow_TimeProgression", "Double Speed Button"},
      {"Arrow_SpecialButton", "Special Button"},
      {"Light_TimeProgression", "Double Speed Button"},
      {"Light_SpecialButton", "Special Button"},
      {"Hand_ThrottleRightTop", "Right Throttle"},
      {"Hand_ThrottleRightMid", "Right Throttle"},
  }};
  return kTargets;
}

}  // namespace tv
