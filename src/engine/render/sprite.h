#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/async/observable.h"
#include "engine/async/task.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/insets.h"
#include "engine/render/texture.h"

namespace kest {

// A rectangle of a texture.
struct Sprite {
  std::string name;
  Ref<Texture> texture;
  // Texture coordinates: `min` is the top left corner.
  Rect uv{{0, 0}, {1, 1}};
  // The native size and the nine-slice border, in canvas units.
  Vec2 size;
  Insets border;
  // Named while its atlas was not there: it draws nothing until the atlas is bound, which fills it in.
  bool pending = false;

  // "Icons/coin" is the sprite "coin" of the atlas "Icons". A name that no atlas has is tried as the asset path of a
  // stand-alone picture. Null when there is neither; Load also logs an error then. While an atlas is asked for and not
  // bound, a name in it that is no picture either gives a pending sprite.
  static Ref<Sprite> Find(std::string_view name);
  static Ref<Sprite> Load(std::string_view name);
  // The whole texture, a pixel to a unit.
  static Ref<Sprite> FromTexture(Ref<Texture> texture);
};

// By name; null for the empty text.
void ParseField(std::string_view text, Ref<Sprite>& value);

// Sprites packed on shared pages. The atlas "Icons" is the index "Atlas/Icons.atlas" with the pages
// "Atlas/Icons.0.png", "Atlas/Icons.1.png" ... in straight alpha. The index is text, a line to an entry:
//
//   page WIDTH HEIGHT
//   sprite NAME PAGE X Y WIDTH HEIGHT LEFT TOP RIGHT BOTTOM SCALE
//
// Pages count from 0 in the order of their lines. Rectangles and borders are in pixels, from the page's top left; SCALE
// is pixels to a canvas unit. Names hold no spaces. A page drawn smaller has two mipmap levels, so sprites need their
// edge pixels repeated 2 pixels outwards, and 4 pixels or more between them.
class SpriteAtlas {
 public:
  static constexpr std::string_view kFolder = "Atlas/";
  static constexpr std::string_view kExtension = ".atlas";
  // An atlas's tag, by which it is asked for, is this and its name.
  static constexpr std::string_view kTagPrefix = "Atlas";

  // Atlases are bound late where a requester is set: the first sprite named in an atlas that is not bound asks for
  // the atlas by its tag, once until it is bound, handing over the binder to call with it. The requester may call
  // it at once. Without a requester an atlas is read as it is named. A bound atlas is held as long as someone else
  // holds it; after that it is asked for again.
  using Binder = std::function<void(Ref<SpriteAtlas>)>;
  using Requester = std::function<void(std::string tag, Binder bind)>;
  // An empty one removes it. Either way atlases that were asked for and not bound are asked for anew.
  static void SetRequester(Requester requester);
  // Null while it is asked for and not bound, or when there is no such atlas.
  static Ref<SpriteAtlas> Bound(std::string_view name);
  // The name of each atlas as it is bound, after its pending sprites are filled in.
  static const Subject<std::string>& Bindings();

  // Null when there is no such atlas. A broken one also logs an error with its file and line.
  static Ref<SpriteAtlas> Find(std::string_view name);
  // The same, its pages read first on a worker: only the index is read on the main thread.
  static Task<Ref<SpriteAtlas>> FindAsync(std::string name);
  // For Resources::Load: reads it anew.
  static Ref<SpriteAtlas> Load(std::string_view indexPath);

  // `path` is the index's asset path without its extension. Throws std::runtime_error on a broken line.
  SpriteAtlas(std::string_view path, std::string_view index);

  // Null when the atlas has no such sprite.
  Ref<Sprite> GetSprite(std::string_view name) const;
  const std::map<std::string, Ref<Sprite>, std::less<>>& Sprites() const { return sprites_; }

 private:
  std::map<std::string, Ref<Sprite>, std::less<>> sprites_;
};

}  // namespace kest
