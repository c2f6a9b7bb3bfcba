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
  if (*page < 0 || *page >= pages.size()) throw std::runtime_error("there is no such page");

  const Vec2 corner{x, y};
  const Vec2 size{width, height};
  const Vec2 pixel{1 / pages[*page]->Size().x, 1 / pages[*page]->Size().y};
  return {words[1], pages[*page], Rect{corner * pixel, (corner + size) * pixel}, size / scale,
          Insets{left / scale, top / scale, right / scale, bottom / scale}};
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
  // Asked for each sprite a template or an icon names.
  std::string path;
  path.reserve(kFolder.size() + name.size() + kExtension.size());
  path.append(kFolder).append(name).append(kExtension);
  return Resources::Load<SpriteAtlas>(path);
}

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
  return MakeRef<SpriteAtlas>(indexPath.substr(0, indexPath.rfind(kExtension)), *index);
}

SpriteAtlas::SpriteAtlas(std::string_view path, std::string_view index) {
  std::vector<Ref<Texture>> pages;
  int number = 0;
  for (const std::string& line : Split(index, '\n')) {
    ++number;
    const NameList words = Split(line, ' ', EmptyParts::Drop);
    if (words.empty()) continue;
    const std::string& kind = words.front();
    try {
      if (kind == kPage) {
        pages.push_back(ReadPage(words, PagePath(path, pages.size())));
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
