#pragma once
#include <chrono>
#include <filesystem>
#include <string>

namespace tv {

// Everything the command line can set. Each field is filled by its row of the option table in
// main.cpp; a new option adds a field here and a row there.
struct AppOptions {
  bool Headless = false;
  std::string Scene = "game";
  int FlyPlane = -1;  // -1: no test flight
  int Frames = -1;    // -1: the mode's own length
  std::filesystem::path Screenshot;
  std::filesystem::path DataDir;
  std::filesystem::path ContentDir;
  // The offline render of the sound (headless): the master, the group stems, the marks.
  std::filesystem::path AudioOut;
  std::filesystem::path AudioStems;
  std::filesystem::path AudioMarks;
  // The world trace: the path flown, the saved quality and HD flag it flies with, the bundle
  // cache's folder and the frame length.
  std::filesystem::path WorldTrace;
  std::string Quality;
  bool HD = false;
  std::filesystem::path CacheDir;
  std::string FrameTime;
  // The asset server the HD map is fetched from (empty: the setting's).
  std::string AssetServer;
  // The world scene: the hour, the weather, the viewpoint and a lightning strike.
  std::string Time;
  std::string Weather;
  std::string View;
  bool Strike = false;
  bool ListLevels = false;
  bool AuthorRings = false;
  // The mission runner.
  int MissionLevel = -1;
  int Aircraft = -1;
  int Seed = -1;  // -1: seeded from the clock
  std::string Controls = "buttons";
  std::string Difficulty;  // empty: as saved
  std::string Flights = "land";
  bool Unlocked = false;
  bool AsIs = false;
  bool ValidateContent = false;
  // The world's validation (with --seed, the island's seed): the baked assets it reads.
  bool ValidateWorld = false;
  std::filesystem::path AssetDir;
  // The head-up display's checks, the screen size and the screenshots' folder of a headless run
  // (also the camera views' and the aircraft gallery's).
  bool HudCheck = false;
  // A tap script to play (tests/support/ScriptPlayer.h); it plays at --size and writes its
  // screenshots to --screenshots.
  std::filesystem::path PlayerScript;
  std::string Size;
  std::filesystem::path Screenshots;
  // The host application: none, or script:FILE with the log of its calls.
  std::string Host = "none";
  std::filesystem::path HostLog;
  // tervalis notify: the message handed to the game on DataDir.
  std::string NotifyMessage;
  // The headless run's frames follow the wall clock, so a second command can reach the game.
  bool Realtime = false;
  bool Help = false;
  // When the process started: the report's times count from here.
  std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
};

}  // namespace tv
