/*
 * Keeps picture files on disk in step with a list in memory: the scan rebuilds the list from the
 * file names, and later writes and removals change both. The last use is the write time of a stamp
 * file beside the picture, so the order of use survives a restart. A running sum of sizes tells
 * when to clean up, and TrashOut counts it anew from the files.
 */
#include "assets/images/image_storage.h"

#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStorageDir = "ProfileThumbnails";
constexpr std::string_view kTimeStampExtension = ".ts";
constexpr std::size_t kLongestEtag = 200;

// The operator appends without a separator: 7_ab.png gives 7_ab.png.ts.
fs::path TimestampOf(fs::path picture) { return picture += kTimeStampExtension; }

std::int64_t SizeOf(const CachedImage& image) {
  std::error_code missing;
  const auto size = fs::file_size(image.file, missing);
  return missing ? 0 : static_cast<std::int64_t>(size);
}

bool TryWrite(const fs::path& file, std::string_view bytes) {
  try {
    WriteFile(file, bytes);
    return true;
  } catch (const IoError&) {
    return false;
  }
}

void DeleteFiles(const fs::path& picture) {
  // With an error code a failed deletion does not throw, and the log line appears only when a file
  // was really removed.
  std::error_code ignored;
  if (fs::remove(picture, ignored)) LogInfo(Format("CI: Deleted {0}", picture.filename().string()));
  fs::remove(TimestampOf(picture), ignored);
}

// The tag is the server's text: one that is unfit for a file name is left out of it.
std::string EncodeEtag(const std::string& etag) {
  const auto isUnfit = [](unsigned char letter) {
    return letter < ' ' || letter > '~' || Contains("/\\%", std::string(1, letter));
  };
  return etag.size() > kLongestEtag || std::ranges::any_of(etag, isUnfit) ? "" : Replace(etag, ":", "_");
}

// 7_5f_3a.png gives key 7 and tag 5f:3a. With no tag in the name the entry's tag is empty, and the
// downloader then asks without a condition.
CachedImage FromFileName(const fs::path& file) {
  const std::string name = file.stem();
  const std::size_t underscore = name.find('_');
  const std::string etag = underscore == name.npos ? "" : Replace(name.substr(underscore + 1), "_", ":");
  return {name.substr(0, underscore), etag, file};
}

}  // namespace

fs::file_time_type CachedImage::GetSortKey() const {
  std::error_code missing;
  const fs::file_time_type stamped = fs::last_write_time(TimestampOf(file), missing);
  // When both times are unreadable the result is the smallest time, which sorts the picture as the
  // oldest.
  return missing ? fs::last_write_time(file, missing) : stamped;
}

fs::path ImageStorage::GetStoragePath() { return DataFolder() / kStorageDir; }

void ImageStorage::ScanLocalStorage() {
  cachedImages.clear();
  // On Android this marker keeps the folder's pictures out of the gallery.
  if (const fs::path marker = GetStoragePath() / ".nomedia"; !FileExists(marker)) TryWrite(marker, "");
  for (const fs::path& file : ListFiles(GetStoragePath())) {
    if (file.extension() != ".png" && file.extension() != ".jpg") continue;
    // EncodeEtag lets no percent sign into a name, so such a file does not fit the naming and goes
    // with its stamp.
    if (Contains(file.filename().string(), "%")) {
      DeleteFiles(file);
      continue;
    }
    cachedImages.push_back(Share(FromFileName(file)));
    // A picture without a stamp gets one now and so ranks as just used.
    if (!FileExists(TimestampOf(file))) RenewCache(*cachedImages.back());
  }
  // This also sets the occupied size, which the loop above does not count.
  TrashOut();
}

Ref<CachedImage> ImageStorage::GetCachedImage(std::string_view key) const {
  return cachedImages.Find([&](const Ref<CachedImage>& image) { return image->key == key; });
}

void ImageStorage::WriteImage(const std::string& key, std::string_view extension, std::string_view data,
                              const std::string& etag) {
  const Ref<CachedImage> earlier = GetCachedImage(key);
  // The new tag or extension can change the file name, so the old file would otherwise stay beside
  // the new one. When the write below fails, the old picture is gone as well.
  RemoveImage(key);
  const fs::path file = GetStoragePath() / Format("{0}_{1}{2}", key, EncodeEtag(etag), extension);
  if (!TryWrite(file, data)) return;

  // The entry is reused, since a request may be holding it.
  const Ref<CachedImage> image = earlier ? earlier : MakeRef<CachedImage>();
  *image = {key, etag, file, image->refCount};
  RenewCache(*image);
  cachedImages.push_back(image);
  storageOccupiedSize += std::ssize(data);
  if (storageOccupiedSize >= cacheSize) TrashOut();
}

// The stamp has no content; writing it again renews its time.
void ImageStorage::RenewCache(const CachedImage& image) { TryWrite(TimestampOf(image.file), ""); }

void ImageStorage::RemoveImage(std::string_view key) {
  const Ref<CachedImage> image = GetCachedImage(key);
  if (!image) return;
  // The size has to be read while the file still exists.
  storageOccupiedSize -= SizeOf(*image);
  DeleteFiles(image->file);
  cachedImages.Remove(image);
}

void ImageStorage::TrashOut() {
  // Two pictures can have the same time, and a plain map would drop one of them.
  std::multimap<fs::file_time_type, Ref<CachedImage>, std::greater<>> newestFirst;
  std::int64_t inUse = 0;
  storageOccupiedSize = 0;
  for (const auto& image : cachedImages) {
    newestFirst.emplace(image->GetSortKey(), image);
    storageOccupiedSize += SizeOf(*image);
    if (image->refCount > 0) inUse += SizeOf(*image);
  }
  if (storageOccupiedSize < cacheSize) {
    return LogInfo(
        Format("CI: Usage {0}/{1} ({2}%)", storageOccupiedSize, cacheSize, storageOccupiedSize * 100 / cacheSize));
  }

  const auto target = static_cast<std::int64_t>(cacheSize * static_cast<double>(gcUntilCacheUsageRatio));
  // Pictures in use stay, so their size comes off first. With the defaults the target is 3499999,
  // as the float lies just under 0.7; with 1000000 in use, 2499999 is left for the rest.
  const std::int64_t budget = std::max<std::int64_t>(target - inUse, 0);
  std::int64_t keptFree = 0;
  for (const auto& [time, image] : newestFirst) {
    if (image->refCount > 0) continue;
    // A picture that does not fit is deleted, but a smaller, older one may still be kept after it.
    if (const std::int64_t size = SizeOf(*image); keptFree + size < budget) {
      keptFree += size;
    } else {
      DeleteFiles(image->file);
      cachedImages.Remove(image);
    }
  }
  storageOccupiedSize = inUse + keptFree;
  LogInfo(Format("CI: GCed #{3} Target={0:N0} ({1:N0}) Occupied=({2:N0})", target, budget, storageOccupiedSize,
                 newestFirst.size() - cachedImages.size()));
}

}  // namespace kest
