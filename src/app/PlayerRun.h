#pragma once
#include <string>

namespace tv {

struct AppOptions;

// tervalis --player FILE: the game plays a tap script (headless, on the fixed 1/60 s clock); with
// --screenshots DIR it renders with OpenGL offscreen at --size so the script can take pictures.
// Prints one "player:" line per script line and "walk: ok path=..." at the end.
int RunPlayer(const AppOptions& options);

// "1280x720" into its numbers; false for anything else (both between 320 and 8192).
bool ParseSize(const std::string& text, int& width, int& height);
std::string CheckPlayerScript(const AppOptions& options);
// --size of a scripted run; empty when it reads.
std::string CheckPlayerSize(const AppOptions& options);

}  // namespace tv
