#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/list.h"

namespace kest {

// An entry has one of these; a filter may combine them.
enum class EAssetBundleLoadType {
  Undefined = 0,
  Updatable = 1,            // only on the server
  BuiltinUpdatable = 2,     // shipped, and replaced when the server's differs
  BuiltinNonUpdatable = 4,  // shipped, and loaded before any download
  UpdatableOnDemand = 8,    // downloaded when a feature asks for it
};

constexpr EAssetBundleLoadType operator|(EAssetBundleLoadType a, EAssetBundleLoadType b) {
  return static_cast<EAssetBundleLoadType>(static_cast<int>(a) | static_cast<int>(b));
}

struct KeAssetBundleInfo {
  // "voice" and "korean" for voice.korean.ab; the variant of title.ab is empty.
  std::string BundleName() const;
  std::string Variant() const;

  std::string filename;
  EAssetBundleLoadType loadType = EAssetBundleLoadType::Undefined;
  std::string hash;
  std::uint32_t crc = 0;
  std::int64_t size = 0;
};

struct KeAssetBundleMeta {
  // The first entry that has it, or null.
  const KeAssetBundleInfo* FindByBundleName(std::string_view bundleName) const;
  const KeAssetBundleInfo* FindByFilename(std::string_view filename) const;

  // The server's folder for this set of bundles.
  std::string Path;
  List<KeAssetBundleInfo> Entries;
};

// Keeps the entries that match the filter and have no variant or one of those given. Gives nothing when the text is no
// JSON object or names a bundle by anything but a plain file name, and throws std::runtime_error on a malformed member.
std::optional<KeAssetBundleMeta> ProcessMetaData(std::string_view text, EAssetBundleLoadType filterByLoadType,
                                                 const List<std::string>& variants);

}  // namespace kest
