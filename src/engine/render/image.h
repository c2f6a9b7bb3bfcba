#pragma once

#include "engine/render/graphic.h"
#include "engine/render/sprite.h"

namespace kest {

// The side a bar grows from, or the way a dial sweeps from the top.
enum class FillMethod { None, Left, Right, Bottom, Top, Clockwise, CounterClockwise };
KEST_ENUM(FillMethod, None, Left, Right, Bottom, Top, Clockwise, CounterClockwise);

// Stretch fills the rectangle, Contain keeps the picture's shape inside it, Cover keeps its shape and crops it.
enum class ImageFit { Stretch, Contain, Cover };
KEST_ENUM(ImageFit, Stretch, Contain, Cover);

// A sprite, sliced when it has a border, or plain colour without one. A filled image shows only a share of itself.
class Image : public Graphic, public Measurable {
  KEST_COMPONENT;

 public:
  const Ref<Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(Ref<Sprite> sprite);
  // Gives the node the sprite's own size.
  void SetNativeSize();

  ImageFit Fit() const { return fit_; }
  void SetFit(ImageFit fit) { Change(fit_, fit); }
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { Change(fillMethod_, method); }
  float FillAmount() const { return fillAmount_; }
  // From 0 to 1. An image without a fill method fills from the left.
  void SetFillAmount(float amount) { Change(fillAmount_, amount > 0 ? std::min(amount, 1.0f) : 0.0f); }

  Vec2 Measure(float maxWidth) override;
  float AspectRatio() const override;
  Measurable* AsMeasurable() override { return this; }

 protected:
  void OnCreate() override;
  void BuildMesh(Mesh& mesh) override;
  // The whole picture, before it is cut to the fill amount.
  virtual void BuildPicture(Mesh& mesh);

 private:
  // Measures and draws it again once a pending sprite's atlas is bound.
  void AwaitAtlas();

  Ref<Sprite> sprite_;
  Disposable atlasWait_;
  ImageFit fit_ = ImageFit::Stretch;
  FillMethod fillMethod_ = FillMethod::None;
  float fillAmount_ = 1;
};

struct PanelStyle {
  // More than half the shorter side makes a circle or a pill.
  float radius = 0;
  // Both multiply the graphic's colour.
  Color top;
  Color bottom;
  // These take only the alpha of the graphic's colour.
  float borderWidth = 0;
  Color borderColor;
  Color shadowColor = kClear;
  Vec2 shadowOffset{0, -4};
  float shadowBlur = 12;
};

// A rounded rectangle, sharp at any size and without art. It is an Image, so that it can be bound to an image field
// and be filled like a bar; a sprite given to it is drawn on top.
class Panel : public Image {
  KEST_COMPONENT;

 public:
  const PanelStyle& Style() const { return style_; }
  PanelStyle& EditStyle();

 protected:
  void BuildPicture(Mesh& mesh) override;

 private:
  PanelStyle style_;
};

// A texture, or a window of it. Draws nothing without one.
class RawImage : public Graphic, public Measurable {
  KEST_COMPONENT;

 public:
  const Ref<Texture>& GetTexture() const { return texture_; }
  void SetTexture(Ref<Texture> texture);
  // `min` is the top left corner. The texture repeats outside 0 to 1.
  const Rect& UvRect() const { return uv_; }
  void SetUvRect(const Rect& uv) { Change(uv_, uv); }
  ImageFit Fit() const { return fit_; }
  void SetFit(ImageFit fit) { Change(fit_, fit); }

  Vec2 Measure(float maxWidth) override;
  float AspectRatio() const override;
  Measurable* AsMeasurable() override { return this; }

 protected:
  void OnCreate() override;
  void BuildMesh(Mesh& mesh) override;

 private:
  Ref<Texture> texture_;
  Rect uv_{{0, 0}, {1, 1}};
  ImageFit fit_ = ImageFit::Stretch;
};

}  // namespace kest
