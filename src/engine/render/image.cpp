/*
 * Turns sprites, textures and panel styles into triangles that fill the node's rectangle.
 * Image::BuildMesh has the virtual BuildPicture add the whole picture and then cuts it to the fill
 * amount, so a Panel fills like a bar or dial too. Pictures are either fitted by their aspect
 * ratio or sliced by their border, while panels stack rounded shapes whose paint carries size,
 * radius and softness. Changes that affect the natural size mark the layout dirty as well as the
 * mesh, and a sprite that is still pending draws nothing until its atlas is bound.
 */
#include "engine/render/image.h"

#include "engine/layout/layout.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

// Room around a shape for its anti-aliased edge, even in a small window.
constexpr float kEdgeRoom = 2;
constexpr float kSmallestHole = 40;

Rect Around(Vec2 center, Vec2 size) { return {center - size / 2, center + size / 2}; }

float RatioOf(Vec2 size) { return size.y > 0 ? size.x / size.y : 0; }

// Keeps the shape: 200 by 100 held to a width of 50 becomes 50 by 25.
Vec2 NoWiderThan(Vec2 size, float width) { return size.x > width ? size * (width / size.x) : size; }

void AddFitted(Mesh& mesh, Rect rect, Rect uv, float ratio, ImageFit fit, Color color) {
  // A ratio of 0 stands for a picture without a shape to keep, which is stretched whatever the
  // fit.
  if (fit != ImageFit::Stretch && ratio > 0) {
    // Above 1 the picture is wider than the rectangle. A 200 by 100 picture in a 100 by 100
    // rectangle gives 2: Contain shrinks the rectangle to 100 by 50, and Cover shows the middle
    // half of the picture's width.
    const float excess = ratio / RatioOf(rect.Size());
    if (fit == ImageFit::Contain) {
      rect = Around(rect.Center(), rect.Size() * Vec2{std::min(excess, 1.0f), std::min(1 / excess, 1.0f)});
    } else {
      uv = Around(uv.Center(), uv.Size() * Vec2{std::min(1 / excess, 1.0f), std::min(excess, 1.0f)});
    }
  }
  mesh.AddRect(rect, uv, color);
}

void AddSliced(Mesh& mesh, const Rect& rect, const Sprite& sprite, Color color) {
  const Insets& border = sprite.border;
  // Borders that would overlap shrink together, so that corners keep their shape.
  float scale = 1;
  // One scale serves both axes. Borders of 60 left and 60 right in a width of 80 give 80 / 120, so
  // each takes 40 and no middle column is left.
  for (int axis = 0; axis < 2; ++axis) {
    if (border.Total()[axis] > rect.Size()[axis]) scale = std::min(scale, rect.Size()[axis] / border.Total()[axis]);
  }
  const Rect& uv = sprite.uv;
  // Texture coordinates per unit of the sprite. The borders are not scaled here, so a shrunken
  // corner still shows its whole picture.
  const Vec2 perUnit{uv.Width() / sprite.size.x, uv.Height() / sprite.size.y};
  const std::array x{rect.min.x, rect.min.x + border.left * scale, rect.max.x - border.right * scale, rect.max.x};
  // From the top down, against the local y axis, because texture rows start at the top. Row 0
  // therefore lies between y[1] and y[0].
  const std::array y{rect.max.y, rect.max.y - border.top * scale, rect.min.y + border.bottom * scale, rect.min.y};
  const std::array u{uv.min.x, uv.min.x + border.left * perUnit.x, uv.max.x - border.right * perUnit.x, uv.max.x};
  const std::array v{uv.min.y, uv.min.y + border.top * perUnit.y, uv.max.y - border.bottom * perUnit.y, uv.max.y};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const Rect slice{{x[column], y[row + 1]}, {x[column + 1], y[row]}};
      if (!slice.IsEmpty()) mesh.AddRect(slice, {{u[column], v[row]}, {u[column + 1], v[row + 1]}}, color);
    }
  }
}

// `side` is 1 for clockwise and -1 for the other way.
void CutDial(Mesh& mesh, Vec2 center, float amount, float side) {
  const float angle = amount * 360 * kRadiansPerDegree;
  // Points from the hand back over what it has swept. A quarter clockwise puts the hand at the
  // right and this straight up, which leaves the top right quarter.
  const Vec2 behindHand{-side * std::cos(angle), std::sin(angle)};
  // Copied before the first cut, which drops the triangles that the other half needs.
  Mesh secondHalf = mesh;
  mesh.Cut(center, {side, 0});
  // A cut keeps one side of a straight line, so it can't leave more than half a turn. Beyond that
  // the first half stays whole and only the second is cut by the hand: 0.75 clockwise keeps the
  // right half and the bottom left quarter.
  if (amount <= 0.5f) return mesh.Cut(center, behindHand);
  secondHalf.Cut(center, {-side, 0});
  secondHalf.Cut(center, behindHand);
  mesh.Append(secondHalf);
}

void CutToFill(Mesh& mesh, const Rect& rect, FillMethod method, float amount) {
  // Both axes are scaled, but each cut ignores the one where its direction is 0. A quarter of a
  // width of 200 from the left keeps what is up to 50 from the left edge.
  const Vec2 filled = rect.Size() * amount;
  switch (method) {
    case FillMethod::None:
    case FillMethod::Left: return mesh.Cut(rect.min + filled, {-1, 0});
    case FillMethod::Right: return mesh.Cut(rect.max - filled, {1, 0});
    case FillMethod::Bottom: return mesh.Cut(rect.min + filled, {0, -1});
    case FillMethod::Top: return mesh.Cut(rect.max - filled, {0, 1});
    case FillMethod::Clockwise: return CutDial(mesh, rect.Center(), amount, 1);
    case FillMethod::CounterClockwise: return CutDial(mesh, rect.Center(), amount, -1);
  }
}

// The frame between two half sizes. It saves filling the middle of a large border or shadow.
void AddHollow(Mesh& mesh, Vec2 center, Vec2 outer, Vec2 inner, Color color) {
  const std::array<Vec2, 4> corners{{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (std::uint32_t i = 0; i < 4; ++i) {
    // Each corner adds its outer vertex, then its inner one, so outer vertices sit at even offsets
    // from `first`. The texture coordinates are distances from the centre, as a shape's paint
    // expects.
    for (const Vec2 half : {outer, inner}) mesh.AddVertex(center + half * corners[i], half * corners[i], color);
    const std::uint32_t here = first + 2 * i;
    // The remainder joins the last corner to the first and closes the ring.
    const std::uint32_t next = first + 2 * ((i + 1) % 4);
    mesh.AddTriangle(here, next, next + 1);
    mesh.AddTriangle(here, next + 1, here + 1);
  }
}

// Nothing of it shows further than `depth` inside its edge.
void AddShape(Mesh& mesh, const Rect& rect, Paint paint, Color top, Color bottom, float depth = kUnbounded) {
  if (rect.IsEmpty() || (top.a <= 0 && bottom.a <= 0)) return;
  paint.halfSize = rect.Size() / 2;
  // Also turns a negative radius, as from a fill inset by more than its radius, into 0. A radius
  // of 100 on 200 by 60 becomes 30.
  paint.radius = std::clamp(paint.radius, 0.0f, std::min(paint.halfSize.x, paint.halfSize.y));
  // A plain rectangle gets hard edges, which leave no seam between neighbours.
  const bool plain = paint.radius == 0 && paint.stroke == 0 && paint.softness == 0;
  paint.kind = plain ? Paint::Kind::Picture : Paint::Kind::Shape;
  // Half of a soft edge falls outside the shape, and the quad must reach that far: a blur of 12
  // arrives as a softness of 24 and needs 14.
  const float room = plain ? 0 : kEdgeRoom + paint.softness / 2;
  const Vec2 half = paint.halfSize + Vec2{room, room};
  mesh.Use(paint);
  // The radius is included so that the square hole stays clear of the rounded corners. A border of
  // 4 with a radius of 10 gives 16.
  const float rim = depth + paint.radius + kEdgeRoom;
  const Vec2 inner = paint.halfSize - Vec2{rim, rim};
  // The ring takes a single colour, so a caller that gives a depth must pass the same top and
  // bottom.
  if (std::min(inner.x, inner.y) > kSmallestHole / 2) return AddHollow(mesh, rect.Center(), half, inner, top);
  mesh.AddRect(Around(rect.Center(), half * 2), {-half, half}, bottom);
  // AddRect's middle two vertices are the upper corners; the colour blends from them down to the
  // bottom.
  for (Vertex& vertex : std::span(mesh.vertices).last(4).subspan(1, 2)) vertex.color = top;
}

}  // namespace

KEST_REGISTER(Image, Graphic) {
  KEST_FIELD_AS("sprite", sprite_);
  KEST_FIELD_AS("imageFit", fit_);
  KEST_FIELD_AS("fillMethod", fillMethod_);
  KEST_FIELD_AS("fillAmount", fillAmount_);
}

// Does for a sprite that is already there what SetSprite does for a later one.
void Image::OnCreate() {
  MarkLayoutDirty(*GetNode());
  AwaitAtlas();
}

void Image::SetSprite(Ref<Sprite> sprite) {
  // Measured before the change, so that a sprite of equal size is only redrawn, without a new
  // layout.
  const Vec2 oldSize = Measure(kUnbounded);
  Change(sprite_, sprite);
  if (Measure(kUnbounded) != oldSize) MarkLayoutDirty(*GetNode());
  AwaitAtlas();
}

void Image::AwaitAtlas() {
  // Any earlier wait was for the sprite before this one.
  atlasWait_.Dispose();
  if (!sprite_ || !sprite_->pending) return;
  atlasWait_ = SpriteAtlas::Bindings().Subscribe(this, [this](const std::string&) {
    // The call may be for another atlas, so the wait goes on while this sprite is still pending.
    if (sprite_ && sprite_->pending) return;
    atlasWait_.Dispose();
    SetMeshDirty();
    MarkLayoutDirty(*GetNode());
  });
}

void Image::SetNativeSize() {
  if (sprite_) GetNode()->SetSize(sprite_->size);
}

Vec2 Image::Measure(float maxWidth) { return sprite_ ? NoWiderThan(sprite_->size, maxWidth) : Vec2{}; }

// A sliced sprite fits any rectangle, so it reports no ratio and AddFitted's kind of fitting never
// applies to it.
float Image::AspectRatio() const { return sprite_ && sprite_->border == Insets{} ? RatioOf(sprite_->size) : 0; }

void Image::BuildMesh(Mesh& mesh) {
  const Rect rect = GetNode()->LocalRect();
  // These tests also hold for amounts outside 0 to 1: below draws nothing, above draws the picture
  // uncut.
  if (rect.IsEmpty() || fillAmount_ <= 0) return;
  BuildPicture(mesh);
  if (fillAmount_ < 1) CutToFill(mesh, rect, fillMethod_, fillAmount_);
}

void Image::BuildPicture(Mesh& mesh) {
  const Rect rect = GetNode()->LocalRect();
  if (!sprite_) return mesh.AddRect(rect, {}, GetColor());
  if (sprite_->pending) return;
  mesh.Use(sprite_->texture);
  if (sprite_->border != Insets{}) return AddSliced(mesh, rect, *sprite_, GetColor());
  AddFitted(mesh, rect, sprite_->uv, AspectRatio(), fit_, GetColor());
}

KEST_REGISTER(Panel, Image) {
  KEST_FIELDS_OF(style_, radius, top, bottom, borderWidth, borderColor, shadowColor, shadowOffset, shadowBlur);
}

PanelStyle& Panel::EditStyle() {
  // Marked before the caller edits, which works because the mesh is built later. Whoever keeps the
  // reference past the next build has to call this again for further edits.
  SetMeshDirty();
  return style_;
}

void Panel::BuildPicture(Mesh& mesh) {
  const Rect rect = GetNode()->LocalRect();
  // White leaves the colours it multiplies as they are and passes on only the alpha.
  const Color fade = kWhite.WithAlpha(GetColor().a);
  const Color shadow = style_.shadowColor * fade;
  // Only an opaque fill hides the middle of the shadow, which may then be left hollow. It shows no
  // further in than the panel is offset from it.
  const bool opaque = std::min({fade.a, style_.top.a, style_.bottom.a}) >= 1;
  AddShape(mesh, Around(rect.Center() + style_.shadowOffset, rect.Size()),
           {.radius = style_.radius, .softness = 2 * style_.shadowBlur}, shadow, shadow,
           opaque ? style_.shadowOffset.Length() : kUnbounded);

  // Under an opaque border the fill stops short of the edge, where it would show as a fringe.
  const float inset = style_.borderColor.a >= 1 ? style_.borderWidth / 2 : 0;
  // The radius shrinks with the rectangle to keep both curves concentric: a border of 4 insets the
  // fill by 2 and turns a radius of 10 into 8.
  AddShape(mesh, Insets{inset, inset, inset, inset}.Shrink(rect), {.radius = style_.radius - inset},
           style_.top * GetColor(), style_.bottom * GetColor());
  // Without a sprite, Image would cover the panel with a plain rectangle.
  if (GetSprite()) Image::BuildPicture(mesh);
  if (style_.borderWidth <= 0) return;
  const Color border = style_.borderColor * fade;
  AddShape(mesh, rect, {.radius = style_.radius, .stroke = style_.borderWidth}, border, border, style_.borderWidth);
}

KEST_REGISTER(RawImage, Graphic) {
  KEST_FIELD_AS("texture", texture_);
  KEST_FIELD_AS("imageFit", fit_);
  KEST_FIELD_AT("uvMin", uv_.min);
  KEST_FIELD_AT("uvMax", uv_.max);
}

void RawImage::OnCreate() { MarkLayoutDirty(*GetNode()); }

void RawImage::SetTexture(Ref<Texture> texture) {
  texture_ = std::move(texture);
  SetMeshDirty();
  MarkLayoutDirty(*GetNode());
}

Vec2 RawImage::Measure(float maxWidth) { return texture_ ? NoWiderThan(texture_->Size(), maxWidth) : Vec2{}; }

// The shape of the window shown, not of the whole texture: the left half of 200 by 100 has a ratio
// of 1.
float RawImage::AspectRatio() const { return texture_ ? RatioOf(texture_->Size() * uv_.Size()) : 0; }

void RawImage::BuildMesh(Mesh& mesh) {
  const Rect rect = GetNode()->LocalRect();
  if (!texture_ || rect.IsEmpty()) return;
  // The flag is set on the texture itself, so it holds for whatever else draws it, and nothing
  // here clears it.
  if (uv_.Intersection({{0, 0}, {1, 1}}) != uv_) texture_->repeats = true;
  mesh.Use(texture_);
  AddFitted(mesh, rect, uv_, AspectRatio(), fit_, GetColor());
}

}  // namespace kest
