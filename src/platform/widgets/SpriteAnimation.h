#pragma once
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace tv {

class Sprite;

// Plays every sprite of the sprite's atlas whose name starts with a prefix, in name order, on
// the sprite on the same object. Runs on real time unless UseGameTime is set. Playing starts
// when the component is active and enabled; a non-looping animation stops on its last frame.
class SpriteAnimation : public Component {
 public:
  int FramesPerSecond = 30;
  bool Loop = true;
  bool UseGameTime = false;

  const std::string& NamePrefix() const { return prefix_; }
  void SetNamePrefix(const std::string& prefix);
  const std::vector<std::string>& Frames() const { return frames_; }
  int FrameIndex() const { return frame_; }

  bool IsPlaying() const { return playing_ && IsActiveAndEnabled(); }
  void Play();
  void Pause() { playing_ = false; }
  void ResetToBeginning();
  // Re-reads the frame names (after the atlas changed).
  void RebuildFrameList();

  // The UI system's update.
  void Advance(float dt);

 protected:
  void OnActivate() override;

 private:
  Sprite* Target() const;
  void Show();

  std::string prefix_;
  std::vector<std::string> frames_;
  int frame_ = 0;
  float time_ = 0;
  bool playing_ = true;
};

}  // namespace tv
