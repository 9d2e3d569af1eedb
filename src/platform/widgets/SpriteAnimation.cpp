/*
 * Steps a sprite through the atlas names that share a prefix. Advance gathers elapsed time and
 * turns it into whole frames, and Show writes the current frame's name to the sprite.
 */
#include "platform/widgets/SpriteAnimation.h"

#include "platform/widgets/Sprite.h"

namespace tv {

Sprite* SpriteAnimation::Target() const { return GetGameObject().GetComponent<Sprite>(); }

void SpriteAnimation::SetNamePrefix(const std::string& prefix) {
  prefix_ = prefix;
  RebuildFrameList();
}

void SpriteAnimation::RebuildFrameList() {
  frames_.clear();
  if (Sprite* s = Target()) frames_ = s->GetAtlas()->NamesWithPrefix(prefix_);
  if (frame_ >= static_cast<int>(frames_.size())) frame_ = 0;
}

void SpriteAnimation::OnActivate() {
  if (frames_.empty()) RebuildFrameList();
  Show();
}

void SpriteAnimation::Play() {
  playing_ = true;
  // A finished run starts over; a paused one resumes where it was.
  if (!Loop && frame_ + 1 >= static_cast<int>(frames_.size())) ResetToBeginning();
}

void SpriteAnimation::ResetToBeginning() {
  frame_ = 0;
  time_ = 0;
  Show();
}

void SpriteAnimation::Show() {
  if (frames_.empty()) return;
  if (Sprite* s = Target()) s->SetSpriteName(frames_[static_cast<size_t>(frame_)]);
}

void SpriteAnimation::Advance(float dt) {
  if (!playing_ || frames_.empty() || FramesPerSecond <= 0 || !(dt > 0)) return;
  time_ += dt;
  const float period = 1.0f / static_cast<float>(FramesPerSecond);
  const int count = static_cast<int>(frames_.size());
  // At 10 frames per second a step of 0.25 moves two frames and keeps 0.05 for the next call. The
  // last frame of a non-looping run lasts its full period before playing stops.
  while (time_ >= period && playing_) {
    time_ -= period;
    if (frame_ + 1 < count) {
      ++frame_;
    } else if (Loop) {
      frame_ = 0;
    } else {
      playing_ = false;
    }
  }
  Show();
}

}  // namespace tv
