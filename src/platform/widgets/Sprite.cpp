/*
 * Draws a named atlas image into a widget's rectangle. The setters mark the widget as changed only
 * when a value really differs; OnFill looks the name up, turns the sprite's pixel rectangle into
 * texture fractions and picks one of the fill helpers. The helpers work in fractions of the sprite
 * before flipping, and SpriteQuads applies the flip and maps them into the atlas. Widget y grows
 * upward while texture v grows downward, so the vertical fractions run from the top.
 */
#include "platform/widgets/Sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace tv {

// Without an atlas of its own the sprite asks by name on each call, so a new name needs no other
// update here.
const std::shared_ptr<Atlas>& Sprite::GetAtlas() const { return atlas_ ? atlas_ : Atlas::ForSprite(spriteName_); }

void Sprite::SetAtlas(std::shared_ptr<Atlas> atlas) {
  if (atlas == atlas_) return;
  atlas_ = std::move(atlas);
  MarkAsChanged();
}

void Sprite::SetSpriteName(const std::string& name) {
  if (name == spriteName_) return;
  spriteName_ = name;
  MarkAsChanged();
}

const SpriteData* Sprite::GetSpriteData() const {
  return spriteName_.empty() ? nullptr : GetAtlas()->Find(spriteName_);
}

void Sprite::SetType(Type t) {
  if (t == type_) return;
  type_ = t;
  MarkAsChanged();
}
void Sprite::SetFlip(Flip f) {
  if (f == flip_) return;
  flip_ = f;
  MarkAsChanged();
}
void Sprite::SetFillDirection(FillDirection d) {
  if (d == fillDirection_) return;
  fillDirection_ = d;
  MarkAsChanged();
}
void Sprite::SetFillAmount(float amount) {
  // NaN never equals itself, so letting it through would mark the widget as changed on every call.
  amount = std::isfinite(amount) ? Mathf::Clamp01(amount) : 0.0f;
  if (amount == fillAmount_) return;
  fillAmount_ = amount;
  MarkAsChanged();
}
void Sprite::SetInvertFill(bool invert) {
  if (invert == invertFill_) return;
  invertFill_ = invert;
  MarkAsChanged();
}

void Sprite::MakePixelPerfect() {
  if (const SpriteData* sd = GetSpriteData()) SetSize(static_cast<float>(sd->Width), static_cast<float>(sd->Height));
}

namespace {

// Adds the sprite's quads; a/b are fractions across the sprite (0 left / top .. 1 right /
// bottom) before flipping.
struct SpriteQuads {
  WidgetGeometry& G;
  const Image& Img;
  float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
  bool FlipH = false, FlipV = false;

  // Mirrors the fractions, not the corners: with FlipH a quad covering 0 to 0.25 reads the texture
  // from 1 down to 0.75, while its place in the widget stays the same.
  void operator()(float x0, float y0, float x1, float y1, float a0, float b0, float a1, float b1) const {
    if (FlipH) {
      a0 = 1 - a0;
      a1 = 1 - a1;
    }
    if (FlipV) {
      b0 = 1 - b0;
      b1 = 1 - b1;
    }
    G.AddQuad(&Img, nullptr, x0, y0, x1, y1, U0 + (U1 - U0) * a0, V0 + (V1 - V0) * b0, U0 + (U1 - U0) * a1,
              V0 + (V1 - V0) * b1, Color::White());
  }
};

void FillSliced(const SpriteQuads& quad, const SpriteData& sd, const UiRect& r) {
  float bl = static_cast<float>(sd.BorderLeft), br = static_cast<float>(sd.BorderRight);
  float bt = static_cast<float>(sd.BorderTop), bb = static_cast<float>(sd.BorderBottom);
  // A mirrored sprite shows the opposite border on each side.
  if (quad.FlipH) std::swap(bl, br);
  if (quad.FlipV) std::swap(bt, bb);
  // Borders shrink together when the widget is smaller than they are.
  float sx = std::min(1.0f, r.Width() / std::max(1.0f, bl + br)),
        sy = std::min(1.0f, r.Height() / std::max(1.0f, bt + bb));
  // Borders of 20 and 20 in a width of 30 scale by 0.75 to 15 each, which leaves the centre column
  // empty. The floor of 1 on the border sum avoids dividing by zero when an axis has no borders.
  float xs[4] = {r.Left, r.Left + bl * sx, r.Right - br * sx, r.Right};
  float ys[4] = {r.Top, r.Top - bt * sy, r.Bottom + bb * sy, r.Bottom};  // top to bottom
  // Unscaled on purpose: a shrunken border still shows its whole strip of texture, squeezed. With
  // a right border of 10 on a width of 40, the flipped left column covers 0 to 0.25, which the
  // quad mirrors to 1 to 0.75.
  float as[4] = {0, bl / sd.Width, 1 - br / sd.Width, 1};
  float bs[4] = {0, bt / sd.Height, 1 - bb / sd.Height, 1};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Skips cells without area, such as the column of a zero border.
      if (xs[col + 1] <= xs[col] || ys[row] <= ys[row + 1]) continue;
      quad(xs[col], ys[row + 1], xs[col + 1], ys[row], as[col], bs[row], as[col + 1], bs[row + 1]);
    }
}

// The widget spans the untrimmed sprite; the kept pixels sit inside it where they were.
void FillPadded(const SpriteQuads& quad, const SpriteData& sd, const UiRect& r) {
  // With a kept width of 30 and padding of 6 left and 4 right, the full width is 40; in a widget
  // 80 wide the quad runs from 12 to 72. Flipping swaps the paddings too, so the gap moves with
  // the image.
  const float fw = static_cast<float>(sd.Width + sd.PadLeft + sd.PadRight);
  const float fh = static_cast<float>(sd.Height + sd.PadTop + sd.PadBottom);
  const float l = static_cast<float>(quad.FlipH ? sd.PadRight : sd.PadLeft) / fw;
  const float rr = static_cast<float>(quad.FlipH ? sd.PadLeft : sd.PadRight) / fw;
  const float t = static_cast<float>(quad.FlipV ? sd.PadBottom : sd.PadTop) / fh;
  const float b = static_cast<float>(quad.FlipV ? sd.PadTop : sd.PadBottom) / fh;
  quad(r.Left + r.Width() * l, r.Bottom + r.Height() * b, r.Right - r.Width() * rr, r.Top - r.Height() * t, 0, 0, 1, 1);
}

// A bar filled to f of its length, from its start or, inverted, from its end.
void FillBar(const SpriteQuads& quad, const UiRect& r, float f, bool horizontal, bool inverted) {
  // Position and texture are cut by the same fraction, so the bar is uncovered rather than
  // squeezed.
  if (f <= 0) return;
  if (horizontal) {
    if (!inverted)
      quad(r.Left, r.Bottom, r.Left + r.Width() * f, r.Top, 0, 0, f, 1);
    else
      quad(r.Right - r.Width() * f, r.Bottom, r.Right, r.Top, 1 - f, 0, 1, 1);
  } else {
    // The bottom part of the widget needs the bottom of the texture: a fill of 0.25 takes the
    // fractions 0.75 to 1.
    if (!inverted)
      quad(r.Left, r.Bottom, r.Right, r.Bottom + r.Height() * f, 0, 1 - f, 1, 1);
    else
      quad(r.Left, r.Top - r.Height() * f, r.Right, r.Top, 0, 0, 1, f);
  }
}

}  // namespace

void Sprite::OnFill(WidgetGeometry& g) {
  const SpriteData* sd = GetSpriteData();
  if (!sd) {
    // Only the last missing name is remembered, which keeps a redraw from logging it again;
    // alternating between two missing names logs each time.
    if (!spriteName_.empty() && warnedName_ != spriteName_) {
      Log::Warning("Sprite \"" + GetGameObject().Name() + "\": the atlas has no sprite named \"" + spriteName_ + "\"");
      warnedName_ = spriteName_;
    }
    return;
  }
  const Image& img = GetAtlas()->GetImage();
  if (img.Width == 0 || img.Height == 0) return;
  const float iw = static_cast<float>(img.Width), ih = static_cast<float>(img.Height);
  const UiRect r = LocalRect();
  // Texel edges of the sprite; flipping swaps them.
  const SpriteQuads quad{.G = g,
                         .Img = img,
                         .U0 = sd->X / iw,
                         .V0 = sd->Y / ih,
                         .U1 = (sd->X + sd->Width) / iw,
                         .V1 = (sd->Y + sd->Height) / ih,
                         .FlipH = flip_ == Flip::Horizontally || flip_ == Flip::Both,
                         .FlipV = flip_ == Flip::Vertically || flip_ == Flip::Both};
  // The order decides: a sliced sprite without borders falls through to the padded or plain quad,
  // and a filled one ignores padding.
  if (type_ == Type::Sliced && sd->HasBorder())
    FillSliced(quad, *sd, r);
  else if (type_ == Type::Filled)
    FillBar(quad, r, fillAmount_, fillDirection_ == FillDirection::Horizontal, invertFill_);
  else if (sd->HasPadding())
    FillPadded(quad, *sd, r);
  else
    quad(r.Left, r.Bottom, r.Right, r.Top, 0, 0, 1, 1);
}

}  // namespace tv
