#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vector3.h"

namespace tv {

class Engine;
class GameObject;
class InputSystem;

// Plays a tap script the way a player would: pointer events at the centre of widgets and key
// presses, nothing else reaches the game. One command a line ('#' starts a comment):
//   tap NAME | hold NAME SECONDS | drag NAME DX DY | key Escape
//   wait screen NAME | wait state NAME | wait frames N | fly
//   expect screen NAME | expect label NAME "TEXT" | screenshot FILE | mark NAME
// NAME is an object path: "Intro/PlayButton" is the object PlayButton somewhere below the
// screen Intro (each part matches with or without its spaces). Drags are in UI units.
class ScriptPlayer {
 public:
  struct Line {
    int Number = 0;
    std::string Command;  // "tap", "wait screen", ...
    std::vector<std::string> Args;
  };
  struct Hooks {
    // Writes the last frame; empty when no renderer can.
    std::function<bool(const std::filesystem::path&)> Screenshot{};
    std::filesystem::path ScreenshotDir{};
    // Flies the mission to its end through the head-up display; called once per frame while a
    // "fly" line runs, true once the flight is over. Empty: "fly" fails.
    std::function<bool(bool first)> Fly{};
  };

  // Reads a script; false with the reason (naming the line) when a line cannot be read.
  static bool Parse(std::string_view text, std::vector<Line>& out, std::string& error);

  ScriptPlayer(Engine& engine, InputSystem& input, std::vector<Line> lines, Hooks hooks);
  ~ScriptPlayer();
  // After every frame: acts for the current line. False once the script has ended or failed.
  bool AfterFrame();
  bool Failed() const { return failed_; }
  // The screens that were on top, in order ("Intro>LevelSelect>Brief").
  std::string Path() const;

 private:
  struct Pending;
  bool Begin(const Line& line);
  bool Continue(const Line& line);
  void Report(const Line& line);
  void Fail(const Line& line, const std::string& reason);
  GameObject* Resolve(const std::string& path, std::string& error) const;
  bool WindowPoint(GameObject* target, Vector2& out, std::string& error) const;
  std::string TopScreen() const;
  std::string StateName() const;
  void TrackTop();

  Engine& engine_;
  InputSystem& input_;
  std::vector<Line> lines_;
  Hooks hooks_;
  size_t next_ = 0;
  bool failed_ = false;
  std::unique_ptr<Pending> pending_;
  std::vector<std::string> path_;
};

}  // namespace tv
