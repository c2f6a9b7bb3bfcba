#pragma once

#include <string_view>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class Graphic;
class Image;
class Shadow;
class StylePack;
struct Sprite;

// Switches all its packs to the style of one number.
class StyleGroup : public Component {
 public:
  void AddChild(Handle<StylePack> pack) { children.push_back(pack); }
  void Apply(int index);

 private:
  List<Handle<StylePack>> children;
};

// The looks of one target, which is on the pack's own node unless it is set.
class StylePack : public Component {
 public:
  virtual void Apply(int index) = 0;

  Handle<StyleGroup> group;

 protected:
  void OnCreate() override;
  // Warns when there is no such style.
  bool HasStyle(int index, int count) const;
};

class ColorPack : public StylePack {
 public:
  void Apply(int index) override;

  Handle<Graphic> graphic;
  List<Color> colors;
};

class OnOffPack : public StylePack {
 public:
  void Apply(int index) override;

  Handle<Node> obj;
  // 1 for on and 0 for off.
  List<int> flags;
};

class ShadowStylePack : public StylePack {
 public:
  // A clear colour or no distance switches the shadow off.
  struct ShadowStyleSetting {
    Color color;
    Vec2 distance{1.5f, -1.5f};
  };

  void Apply(int index) override;

  Handle<Shadow> target;
  List<ShadowStyleSetting> styles;
};

class SpritePack : public StylePack {
 public:
  void Apply(int index) override;

  Handle<Image> image;
  List<Ref<Sprite>> sprites;
};

}  // namespace kest
