/*
 * Finds the packed assets under one process-wide folder and mounts the bundles there, so SetFolder
 * affects only mounts made after it.
 */
#include "engine/resources/content.h"

#include "engine/io/files.h"
#include "engine/resources/bundle.h"

namespace kest::Content {
namespace {

std::filesystem::path& ChosenFolder() {
  static std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "content";
  return folder;
}

}  // namespace

std::filesystem::path Folder() { return ChosenFolder(); }
void SetFolder(std::filesystem::path folder) { ChosenFolder() = std::move(folder); }

Disposable MountApp() { return Resources::Mount(std::make_shared<Bundle>(StreamingFolder() / kAppBundle)); }

Disposable MountAll() {
  // Mounted first, the application's bundle is searched last: a path that a later bundle also
  // holds comes from that one.
  const Disposable mounts = MountApp();
  for (const auto& file : ListFiles(StreamingFolder() / kBundleFolder)) {
    if (file.extension() == ".ab") mounts.Also(Resources::Mount(std::make_shared<Bundle>(file)));
  }
  return mounts;
}

}  // namespace kest::Content
