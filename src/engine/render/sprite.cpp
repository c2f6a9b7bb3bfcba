#include "engine/render/sprite.h"

#include <fmt/core.h>

#include <sstream>

#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

std::string NoSuchSprite(std::string_view name) { return fmt::format("there is no sprite \"{}\"", name); }

Ref<Texture> ReadPage(std::istream& words, std::string file) {
  Vec2 size;
  if (!(words >> size.x >> size.y) || size.x <= 0 || size.y <= 0) throw std::runtime_error("a page needs its size");
  std::optional<std::string> bytes = Resources::Read(file);
  if (!bytes) throw std::runtime_error(file + " is missing");
  return MakeRef<Texture>(std::move(file), size, std::move(*bytes));
}

Sprite ReadSprite(std::istream& words, const std::vector<Ref<Texture>>& pages) {
  std::string name;
  std::size_t page = 0;
  Vec2 corner, size;
  Insets border;
  float scale = 0;
  words >> name >> page >> corner.x >> corner.y >> size.x >> size.y;
  words >> border.left >> border.top >> border.right >> border.bottom >> scale;
  if (!words || scale <= 0 || size.x <= 0 || size.y <= 0) throw std::runtime_error("a sprite's figures are wrong");
  if (page >= pages.size()) throw std::runtime_error("there is no such page");

  const Vec2 pixel{1 / pages[page]->Size().x, 1 / pages[page]->Size().y};
  return {std::move(name), pages[page], Rect{corner * pixel, (corner + size) * pixel}, size / scale,
          Insets{border.left / scale, border.top / scale, border.right / scale, border.bottom / scale}};
}

}  // namespace

Ref<Sprite> Sprite::Find(std::string_view name) {
  if (const std::size_t slash = name.find('/'); slash != name.npos) {
    const Ref<SpriteAtlas> atlas = SpriteAtlas::Find(name.substr(0, slash));
    if (Ref<Sprite> sprite = atlas ? atlas->GetSprite(name.substr(slash + 1)) : nullptr) return sprite;
  }
  return FromTexture(Texture::Find(name));
}

Ref<Sprite> Sprite::Load(std::string_view name) {
  Ref<Sprite> sprite = Find(name);
  if (!sprite) LogError(NoSuchSprite(name));
  return sprite;
}

Ref<Sprite> Sprite::FromTexture(Ref<Texture> texture) {
  if (!texture) return nullptr;
  return Share(Sprite{.name = texture->Name(), .texture = texture, .size = texture->Size()});
}

void ParseField(std::string_view text, Ref<Sprite>& value) {
  value = text.empty() ? nullptr : Sprite::Find(text);
  if (!value && !text.empty()) throw std::invalid_argument(NoSuchSprite(text));
}

Ref<SpriteAtlas> SpriteAtlas::Find(std::string_view name) {
  return Resources::Load<SpriteAtlas>(fmt::format("{}{}{}", kFolder, name, kExtension));
}

Ref<SpriteAtlas> SpriteAtlas::Load(std::string_view indexPath) {
  const std::optional<std::string> index = Resources::Read(indexPath);
  if (!index) return nullptr;
  return MakeRef<SpriteAtlas>(indexPath.substr(0, indexPath.rfind(kExtension)), *index);
}

SpriteAtlas::SpriteAtlas(std::string_view path, std::string_view index) {
  std::vector<Ref<Texture>> pages;
  int number = 0;
  for (const std::string& line : Split(index, '\n')) {
    ++number;
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    try {
      if (kind == "page") {
        pages.push_back(ReadPage(words, fmt::format("{}.{}.png", path, pages.size())));
      } else if (kind == "sprite") {
        const Ref<Sprite> sprite = Share(ReadSprite(words, pages));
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
