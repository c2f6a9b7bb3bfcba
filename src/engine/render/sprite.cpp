/*
 * Finds sprites by name and reads the atlases that hold them. A name with a slash is looked for in
 * its atlas, then as a stand-alone picture; where a requester is set and the atlas is not bound
 * yet, it ends as a pending sprite noted in a shared table. Once the requester calls its binder,
 * the pending sprites still held are overwritten in place, so their holders get the picture
 * without asking again, and then the atlas's name is announced. The table has no lock, so late
 * binding belongs to the main thread.
 */
#include "engine/render/sprite.h"

#include <fmt/core.h>

#include <array>

#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

std::string NoSuchSprite(std::string_view name) { return fmt::format("there is no sprite \"{}\"", name); }

using NameList = List<std::string>;

constexpr std::string_view kPage = "page";

// The picture of an atlas's page, by the index's path without its extension.
std::string PagePath(std::string_view atlasPath, std::size_t page) { return fmt::format("{}.{}.png", atlasPath, page); }

// Word `at` of the line, as a number; nothing when it is missing or no number.
template <class Number>
std::optional<Number> NumberAt(const NameList& words, std::size_t at) {
  if (at >= words.size()) return std::nullopt;
  if constexpr (std::is_integral_v<Number>) return ParseInt(words[at]);
  return ParseFloat(words[at]);
}

// The size is taken from the index, not from the picture's bytes. ReadSprite divides by it, hence
// the refusal of zero.
Ref<Texture> ReadPage(const NameList& words, std::string file) {
  const std::optional<float> width = NumberAt<float>(words, 1);
  const std::optional<float> height = NumberAt<float>(words, 2);
  if (!width || !height || *width <= 0 || *height <= 0) throw std::runtime_error("a page needs its size");
  std::optional<std::string> bytes = Resources::Read(file);
  if (!bytes) throw std::runtime_error(file + " is missing");
  return MakeRef<Texture>(std::move(file), Vec2(*width, *height), std::move(*bytes));
}

// "sprite NAME PAGE X Y WIDTH HEIGHT LEFT TOP RIGHT BOTTOM SCALE", the figures in the page's pixels.
Sprite ReadSprite(const NameList& words, const std::vector<Ref<Texture>>& pages) {
  // Words 0 to 2 are the kind, the name and the page, so the nine figures are words 3 to 11. A
  // short line throws in the loop, which also proves that words[1] is there; surplus words are
  // ignored.
  constexpr std::size_t kFirstFigure = 3;
  constexpr std::size_t kFigures = 9;
  std::array<float, kFigures> figures{};
  for (std::size_t i = 0; i < kFigures; ++i) {
    const std::optional<float> figure = NumberAt<float>(words, kFirstFigure + i);
    if (!figure) throw std::runtime_error("a sprite's figures are wrong");
    figures[i] = *figure;
  }
  const auto [x, y, width, height, left, top, right, bottom, scale] = figures;
  const std::optional<int> page = NumberAt<int>(words, 2);
  if (!page || scale <= 0 || width <= 0 || height <= 0) throw std::runtime_error("a sprite's figures are wrong");
  // `pages` holds what was read so far, so a page's line must come before the sprites on it. The
  // test for a negative number comes first, as the comparison with size() is unsigned.
  if (*page < 0 || *page >= pages.size()) throw std::runtime_error("there is no such page");

  // On a page of 256 by 256, a sprite at (64, 32) of 128 by 64 with scale 2 gets uv (0.25, 0.125)
  // to (0.75, 0.375) and a size of 64 by 32 units; a left border of 8 becomes 4.
  const Vec2 corner{x, y};
  const Vec2 size{width, height};
  const Vec2 pixel{1 / pages[*page]->Size().x, 1 / pages[*page]->Size().y};
  return {words[1], pages[*page], Rect{corner * pixel, (corner + size) * pixel}, size / scale,
          Insets{left / scale, top / scale, right / scale, bottom / scale}};
}

// What late binding knows of an atlas, on the main thread.
struct AtlasBinding {
  // Weak, so that the table does not keep an atlas loaded.
  std::weak_ptr<SpriteAtlas> atlas;
  // Set from the request until a bind, or until the requester is changed.
  bool asked = false;
  // By the sprite's name in the atlas.
  std::map<std::string, std::weak_ptr<Sprite>, std::less<>> waiting;
};

struct LateBinding {
  SpriteAtlas::Requester requester;
  std::map<std::string, AtlasBinding, std::less<>> atlases;
  Subject<std::string> bindings;
};

LateBinding& Late() {
  // Not destroyed at exit, so destructors of other statics may still reach it.
  [[clang::no_destroy]] static LateBinding late;
  return late;
}

void Bind(const std::string& name, const Ref<SpriteAtlas>& atlas) {
  // A null atlas leaves `asked` set: the pending sprites go on waiting, and the requester is not
  // called again until SetRequester clears the flag.
  if (!atlas) return;
  AtlasBinding& binding = Late().atlases[name];
  binding.asked = false;
  binding.atlas = atlas.Shared();
  // The list is emptied as it is taken, so each name gets one try. A sprite filled in here is not
  // refreshed by a later bind.
  for (const auto& [spriteName, waiting] : std::exchange(binding.waiting, {})) {
    const std::shared_ptr<Sprite> sprite = waiting.lock();
    if (!sprite) continue;
    const Ref<Sprite> found = atlas->GetSprite(spriteName);
    // Such a sprite stays pending for good, since its name has left the list.
    if (!found) {
      LogError(NoSuchSprite(fmt::format("{}/{}", name, spriteName)));
      continue;
    }
    *sprite = *found;
  }
  Late().bindings.OnNext(name);
}

// The atlas as it stands, without asking for it.
Ref<SpriteAtlas> BoundNow(std::string_view name) {
  if (!Late().requester) return SpriteAtlas::Find(name);
  const auto found = Late().atlases.find(name);
  return found == Late().atlases.end() ? nullptr : Ref<SpriteAtlas>(found->second.atlas.lock());
}

// The sprite that stands for one of an atlas that is asked for, the same for each time it is named.
Ref<Sprite> Pending(std::string_view atlasName, std::string_view spriteName) {
  // The entry must exist already, as the result is not checked; Sprite::Find sees to it by calling
  // Bound first.
  AtlasBinding& binding = Late().atlases.find(atlasName)->second;
  auto waiting = binding.waiting.find(spriteName);
  if (waiting == binding.waiting.end())
    waiting = binding.waiting.emplace(std::string(spriteName), std::weak_ptr<Sprite>{}).first;
  // A placeholder that nobody holds any more has expired, and a new one takes its slot.
  if (std::shared_ptr<Sprite> sprite = waiting->second.lock()) return Ref<Sprite>(sprite);
  const Ref<Sprite> sprite = Share(Sprite{.name = std::string(spriteName), .pending = true});
  waiting->second = sprite.Shared();
  return sprite;
}

}  // namespace

Ref<Sprite> Sprite::Find(std::string_view name) {
  // Cut at the first slash: "Icons/ui/coin" is the sprite "ui/coin" of the atlas "Icons".
  const std::size_t slash = name.find('/');
  if (slash == name.npos) return FromTexture(Texture::Find(name));
  const std::string_view atlasName = name.substr(0, slash);
  const std::string_view inAtlas = name.substr(slash + 1);
  const Ref<SpriteAtlas> atlas = BoundNow(atlasName);
  if (Ref<Sprite> sprite = atlas ? atlas->GetSprite(inAtlas) : nullptr) return sprite;
  // Before its atlas is asked for, since a folder of pictures need not be an atlas.
  if (Ref<Sprite> picture = FromTexture(Texture::Find(name))) return picture;
  // An atlas that is there but lacks the sprite gives null, not a pending sprite.
  if (atlas || !Late().requester) return nullptr;
  // The requester may bind it at once.
  if (const Ref<SpriteAtlas> asked = SpriteAtlas::Bound(atlasName)) return asked->GetSprite(inAtlas);
  return Pending(atlasName, inAtlas);
}

Ref<Sprite> Sprite::Load(std::string_view name) {
  Ref<Sprite> sprite = Find(name);
  // A pending sprite counts as found, so nothing is logged for it here.
  if (!sprite) LogError(NoSuchSprite(name));
  return sprite;
}

Ref<Sprite> Sprite::FromTexture(Ref<Texture> texture) {
  if (!texture) return nullptr;
  return Share(Sprite{.name = texture->Name(), .texture = texture, .size = texture->Size()});
}

void ParseField(std::string_view text, Ref<Sprite>& value) {
  // `value` is already null when an unknown name throws.
  value = text.empty() ? nullptr : Sprite::Find(text);
  if (!value && !text.empty()) throw std::invalid_argument(NoSuchSprite(text));
}

Ref<SpriteAtlas> SpriteAtlas::Find(std::string_view name) {
  // Asked for each sprite a template or an icon names.
  std::string path;
  path.reserve(kFolder.size() + name.size() + kExtension.size());
  path.append(kFolder).append(name).append(kExtension);
  return Resources::Load<SpriteAtlas>(path);
}

void SpriteAtlas::SetRequester(Requester requester) {
  Late().requester = std::move(requester);
  // Bound atlases and waiting sprites are kept, so a bind through the new requester still fills in
  // the old placeholders.
  for (auto& [name, binding] : Late().atlases) binding.asked = false;
}

Ref<SpriteAtlas> SpriteAtlas::Bound(std::string_view name) {
  LateBinding& late = Late();
  if (!late.requester) return Find(name);
  auto found = late.atlases.find(name);
  if (found == late.atlases.end()) found = late.atlases.emplace(std::string(name), AtlasBinding{}).first;
  // This reference outlives the requester's call even if that adds other atlases, since a map's
  // entries do not move.
  AtlasBinding& binding = found->second;
  if (std::shared_ptr<SpriteAtlas> atlas = binding.atlas.lock()) return Ref<SpriteAtlas>(atlas);
  if (binding.asked) return nullptr;
  // Set before the call, because a bind made within it clears the flag. Set afterwards, it would
  // stay true, and the atlas would not be asked for again once released.
  binding.asked = true;
  // The requester may bind it before it returns.
  late.requester(fmt::format("{}{}", kTagPrefix, name),
                 [name = std::string(name)](Ref<SpriteAtlas> atlas) { Bind(name, atlas); });
  return Ref<SpriteAtlas>(binding.atlas.lock());
}

const Subject<std::string>& SpriteAtlas::Bindings() { return Late().bindings; }

Task<Ref<SpriteAtlas>> SpriteAtlas::FindAsync(std::string name) {
  const std::string path = fmt::format("{}{}", kFolder, name);
  const std::string indexPath = path + std::string(kExtension);
  // One that is loaded already needs neither its index nor its pages read again.
  const auto none = [](std::string_view) -> std::shared_ptr<void> { return nullptr; };
  if (Ref<SpriteAtlas> loaded =
          std::static_pointer_cast<SpriteAtlas>(Resources::LoadCached(typeid(SpriteAtlas), indexPath, none))) {
    co_return loaded;
  }
  std::vector<std::string> pages;
  if (const std::optional<std::string> index = Resources::Read(indexPath)) {
    for (const std::string& line : Split(*index, '\n')) {
      const NameList words = Split(line, ' ', EmptyParts::Drop);
      // Numbered by the pages found so far, as the constructor does, so the paths match those it
      // will read: the third page's line gives ".2.png".
      if (!words.empty() && words.front() == kPage) pages.push_back(PagePath(path, pages.size()));
    }
  }
  co_await Resources::ReadAhead(pages);
  Ref<SpriteAtlas> atlas = Find(name);
  // Had it been loaded meanwhile, nobody would read them.
  Resources::ForgetReadAhead(pages);
  co_return atlas;
}

Ref<SpriteAtlas> SpriteAtlas::Load(std::string_view indexPath) {
  const std::optional<std::string> index = Resources::Read(indexPath);
  if (!index) return nullptr;
  // The last ".atlas" is cut off, so "Atlas/Icons.atlas" passes on "Atlas/Icons", from which the
  // page paths are made.
  return MakeRef<SpriteAtlas>(indexPath.substr(0, indexPath.rfind(kExtension)), *index);
}

SpriteAtlas::SpriteAtlas(std::string_view path, std::string_view index) {
  // Local to the constructor: afterwards the sprites' references keep the pages, and one that no
  // sprite uses is let go.
  std::vector<Ref<Texture>> pages;
  int number = 0;
  for (const std::string& line : Split(index, '\n')) {
    // Counted before blank lines are skipped, so that an error names the line as an editor shows
    // it.
    ++number;
    const NameList words = Split(line, ' ', EmptyParts::Drop);
    if (words.empty()) continue;
    const std::string& kind = words.front();
    try {
      if (kind == kPage) {
        pages.push_back(ReadPage(words, PagePath(path, pages.size())));
      } else if (kind == "sprite") {
        const Ref<Sprite> sprite = Share(ReadSprite(words, pages));
        // Of two sprites with one name, the later line wins.
        sprites_[sprite->name] = sprite;
      } else {
        throw std::runtime_error("expected a page or a sprite");
      }
    } catch (const std::runtime_error& error) {
      throw std::runtime_error(fmt::format("line {}: {}", number, error.what()));
    }
  }
}

Ref<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  const auto found = sprites_.find(name);
  return found == sprites_.end() ? nullptr : found->second;
}

}  // namespace kest
