/*
 * Serves file reads and loaded objects from one list of mounted sources, newest first. A read
 * takes bytes fetched ahead if there are some, else asks the first source that holds the path; a
 * load tries the cache before the type's own loader. A mount or unmount moves a counter and drops
 * the bytes fetched ahead. No lock guards this state, so the worker gets its own list of paths and
 * sources.
 */
#include "engine/resources/resources.h"

#include "engine/resources/named_content.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <typeindex>

#include "engine/async/worker.h"
#include "engine/base/log.h"

namespace kest::Resources {
namespace {

namespace fs = std::filesystem;

class FolderSource : public ResourceSource {
 public:
  explicit FolderSource(fs::path folder) : folder_(std::move(folder)) {}

  bool Contains(std::string_view path) const override {
    std::error_code ignored;
    // Joining an absolute path would discard folder_, and ".." could climb out of it. The test is
    // on plain text, so "a..b" is refused as well. With the error_code, a failed lookup gives
    // false, not a throw.
    return !path.starts_with('/') && path.find("..") == path.npos && fs::is_regular_file(folder_ / path, ignored);
  }

  std::optional<std::string> Read(std::string_view path) const override {
    if (!Contains(path)) return std::nullopt;
    std::ostringstream bytes;
    bytes << std::ifstream(folder_ / path, std::ios::binary).rdbuf();
    return std::move(bytes).str();
  }

  std::vector<std::string> Paths() const override {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      if (entry.is_regular_file()) paths.push_back(entry.path().lexically_relative(folder_));
    }
    return paths;
  }

 private:
  fs::path folder_;
};

using ObjectsByPath = std::map<std::string, std::shared_ptr<void>, std::less<>>;
using Source = std::shared_ptr<const ResourceSource>;

[[clang::no_destroy]] std::vector<Source> sources;
[[clang::no_destroy]] std::map<std::type_index, ObjectsByPath> cache;
// Read on a worker for the sources as they were mounted when it began.
[[clang::no_destroy]] std::map<std::string, std::optional<std::string>, std::less<>> readAhead;
int mountChanges = 0;
int keepers = 0;
int contentKeepers = 0;

Source SourceOf(std::string_view path) {
  const auto found = std::ranges::find_if(sources, [&](const auto& source) { return source->Contains(path); });
  return found == sources.end() ? nullptr : *found;
}

void SourcesChanged() {
  ++mountChanges;
  readAhead.clear();
}

}  // namespace

Disposable Mount(std::shared_ptr<const ResourceSource> source) {
  // In front, because SourceOf takes the first match. The cache is left alone: an object already
  // loaded stays even when this source holds its path too.
  sources.insert(sources.begin(), source);
  SourcesChanged();
  return Disposable([source] {
    std::erase(sources, source);
    SourcesChanged();
    // The cache is already empty when the old objects die, so a destructor that calls back here
    // does not meet a map being torn down.
    if (keepers == 0) std::exchange(cache, {});
  });
}

Disposable MountFolder(fs::path folder) { return Mount(std::make_shared<FolderSource>(std::move(folder))); }

bool Exists(std::string_view path) { return SourceOf(path) != nullptr; }

std::optional<std::string> Read(std::string_view path) {
  if (const auto ahead = readAhead.find(path); ahead != readAhead.end()) {
    // Moved out and erased, so a second Read of the path goes to the source. A kept nullopt counts
    // as an answer too.
    std::optional<std::string> bytes = std::move(ahead->second);
    readAhead.erase(ahead);
    return bytes;
  }
  const Source source = SourceOf(path);
  return source ? source->Read(path) : std::nullopt;
}

namespace {

std::vector<std::optional<std::string>> ReadAll(const std::vector<std::pair<std::string, Source>>& wanted) {
  std::vector<std::optional<std::string>> read;
  read.reserve(wanted.size());
  for (const auto& [path, source] : wanted) read.push_back(source->Read(path));
  return read;
}

}  // namespace

Task<> ReadAhead(std::vector<std::string> paths) {
  // A source reads on any thread; the list of them is only for the main thread.
  std::vector<std::pair<std::string, Source>> wanted;
  for (std::string& path : paths) {
    if (readAhead.contains(path)) continue;
    // Paths that no source holds are left out. The shared pointer keeps a source alive for the
    // worker even if it is unmounted meanwhile.
    if (Source source = SourceOf(path)) wanted.emplace_back(std::move(path), std::move(source));
  }
  if (wanted.empty()) co_return;
  const int mountsBefore = mountChanges;
  // Taken, not copied: the pages come to megabytes.
  std::vector<std::optional<std::string>> files = co_await RunOnWorker([wanted] { return ReadAll(wanted); }).Taken();
  // Another source may now win these paths: with the count at 3 before and 4 after, everything
  // just read is thrown away.
  if (mountChanges != mountsBefore) co_return;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    readAhead.try_emplace(std::move(wanted[i].first), std::move(files[i]));
}

void ForgetReadAhead(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (const auto ahead = readAhead.find(path); ahead != readAhead.end()) readAhead.erase(ahead);
  }
}

std::vector<std::string> Paths(std::string_view prefix) {
  std::set<std::string> paths;
  for (const auto& source : sources) {
    for (std::string& path : source->Paths()) {
      if (path.starts_with(prefix)) paths.insert(std::move(path));
    }
  }
  return {paths.begin(), paths.end()};
}

// The type is part of the key because Load casts the void pointer back to T. A null or a throw is
// not cached, so the next call tries again.
std::shared_ptr<void> LoadCached(const std::type_info& type, std::string_view path,
                                 std::shared_ptr<void> (*load)(std::string_view)) {
  // Every picture a template names comes through here: a hit looks the type up once.
  const ObjectsByPath& objects = cache[type];
  if (const auto cached = objects.find(path); cached != objects.end()) return cached->second;
  try {
    // Loading may load others, or unmount: the cache is looked up again.
    std::shared_ptr<void> loaded = load(path);
    if (loaded) cache[type].emplace(path, loaded);
    return loaded;
  } catch (const std::exception& error) {
    LogError(std::string(path) + ": " + error.what());
    return nullptr;
  }
}

Disposable KeepLoaded() {
  ++keepers;
  return Disposable([] { --keepers; });
}

bool IsKeepingLoaded() { return keepers > 0; }

namespace {

// Whether no path is in two sources, so that the order in which they were mounted changes no read.
bool HoldsEachPathOnce() {
  std::set<std::string> paths;
  for (const Source& source : sources) {
    for (std::string& path : source->Paths()) {
      if (!paths.insert(std::move(path)).second) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> MountedContent() {
  std::vector<std::string> names;
  for (const Source& source : sources) {
    const auto* named = dynamic_cast<const NamedResourceSource*>(source.get());
    if (!named) return std::nullopt;
    names.push_back(named->ContentName());
  }
  const auto joined = [](const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text.append(part).append(1, '\0');
    return text;
  };
  // The game mounts its bundles as each is read, in no fixed order.
  std::vector<std::string> sorted = names;
  std::ranges::sort(sorted);
  // With names listed as "b", "a" this is a, 0, b, 0, the answer when no path is held twice.
  // Otherwise order matters and the answer is b, 0, a, 0, 1, an ending no sorted form has.
  std::string content = joined(sorted);
  // Remembers the last HoldsEachPathOnce, which lists every source's files. It runs again once the
  // mount count or the names differ; -1 matches no count, so the first call runs it.
  struct Checked {
    int mountChanges = -1;
    std::string content;
    bool isOnce = false;
  };
  [[clang::no_destroy]] static Checked checked;
  if (checked.mountChanges != mountChanges || checked.content != content)
    checked = {mountChanges, content, HoldsEachPathOnce()};
  // Where two hold a path, the later mounted wins.
  return checked.isOnce ? content : joined(names) + '\1';
}

Disposable KeepParsesOfContent() {
  ++contentKeepers;
  return Disposable([] { --contentKeepers; });
}

bool IsKeepingParsesOfContent() { return contentKeepers > 0; }

void ReleaseUnused() {
  if (keepers > 0) return;
  for (auto& [type, objects] : cache) {
    // A count of 1 is the cache's own hold. An object visited before its last cached holder is
    // erased stays until a later call.
    std::erase_if(objects, [](const auto& entry) { return entry.second.use_count() == 1; });
  }
}

}  // namespace kest::Resources
