#include "assets/bundles/bundle_meta.h"

#include "assets/bundles/asset_bundle_config.h"
#include "engine/json/value.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

std::string_view KeyOf(std::string_view filename) {
  return filename.substr(0, filename.size() - KeAssetBundleConfig::AssetBundleExtension.size());
}

// Keys become files that are written and deleted.
bool IsPlainFileName(std::string_view key) {
  const auto isUnsafe = [](unsigned char letter) { return letter < ' ' || letter == '/' || letter == '\\'; };
  return !key.empty() && key.front() != '.' && std::ranges::none_of(key, isUnsafe);
}

[[noreturn]] void Refuse(std::string_view key) {
  throw std::runtime_error(Format("\"{0}\" is missing or wrong in a bundle meta", key));
}

// Numbers may come as numbers or as text.
std::string TextOf(const json::Value& value) { return value.IsString() ? value.AsString() : value.ToJson(); }

std::string RequiredText(const json::Value& object, std::string_view key) {
  if (object[key].IsNull()) Refuse(key);
  return TextOf(object[key]);
}

template <class Number>
Number RequiredNumber(const json::Value& object, std::string_view key,
                      std::optional<Number> (*parse)(std::string_view)) {
  const std::optional<Number> number = parse(RequiredText(object, key));
  if (!number) Refuse(key);
  return *number;
}

KeAssetBundleInfo ReadEntry(const json::Member& member) {
  return {.filename = member.key + std::string(KeAssetBundleConfig::AssetBundleExtension),
          .loadType = static_cast<EAssetBundleLoadType>(RequiredNumber(member.value, "ldType", ParseInt)),
          .hash = RequiredText(member.value, "hash"),
          .crc = RequiredNumber(member.value, "crc", ParseUInt32),
          .size = RequiredNumber(member.value, "size", ParseInt64)};
}

bool IsWanted(const KeAssetBundleInfo& info, EAssetBundleLoadType filter, const List<std::string>& variants) {
  if ((static_cast<int>(info.loadType) & static_cast<int>(filter)) == 0) return false;
  const std::string variant = info.Variant();
  return variant.empty() || std::ranges::any_of(variants, [&](const auto& v) { return EqualsIgnoreCase(v, variant); });
}

json::Value ParseOrNull(std::string_view text) {
  try {
    return json::Parse(text);
  } catch (const json::ParseError&) {
    return {};
  }
}

}  // namespace

std::string KeAssetBundleInfo::BundleName() const {
  const std::string_view key = KeyOf(filename);
  return std::string(key.substr(0, key.rfind('.')));
}

std::string KeAssetBundleInfo::Variant() const {
  const std::string_view key = KeyOf(filename);
  const std::size_t dot = key.rfind('.');
  return dot == key.npos ? std::string() : std::string(key.substr(dot + 1));
}

const KeAssetBundleInfo* KeAssetBundleMeta::FindByBundleName(std::string_view bundleName) const {
  const auto found = std::ranges::find(Entries, bundleName, &KeAssetBundleInfo::BundleName);
  return found == Entries.end() ? nullptr : &*found;
}

const KeAssetBundleInfo* KeAssetBundleMeta::FindByFilename(std::string_view filename) const {
  const auto found = std::ranges::find(Entries, filename, &KeAssetBundleInfo::filename);
  return found == Entries.end() ? nullptr : &*found;
}

std::optional<KeAssetBundleMeta> ProcessMetaData(std::string_view text, EAssetBundleLoadType filterByLoadType,
                                                 const List<std::string>& variants) {
  const json::Value root = ParseOrNull(text);
  if (!root.IsObject()) return std::nullopt;
  KeAssetBundleMeta meta{.Path = RequiredText(root, "Path")};
  if (TextOf(root["MetaVersion"]) != KeAssetBundleConfig::MetaVersion) return meta;

  const json::Value& bundles = root["AssetBundles"];
  if (!bundles.IsObject()) Refuse("AssetBundles");
  for (const json::Member& member : bundles.Members()) {
    if (!IsPlainFileName(member.key)) return std::nullopt;
    const KeAssetBundleInfo info = ReadEntry(member);
    if (IsWanted(info, filterByLoadType, variants)) meta.Entries.push_back(info);
  }
  return meta;
}

}  // namespace kest
