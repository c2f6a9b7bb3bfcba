#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/async/disposable.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"

namespace kest {

// Somewhere that assets come from: a bundle, or a folder. Paths use "/" and include the file's extension.
class ResourceSource {
 public:
  virtual ~ResourceSource() = default;
  virtual bool Contains(std::string_view path) const = 0;
  virtual std::optional<std::string> Read(std::string_view path) const = 0;
  virtual std::vector<std::string> Paths() const = 0;
};

namespace Resources {

// The last segment of a path, which names what is made of it: "Mail_Main" of "UI/Mail/Mail_Main".
constexpr std::string_view NameOf(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// The source serves until the result is disposed. Of two that hold a path, the later mounted wins.
Disposable Mount(std::shared_ptr<const ResourceSource> source);
Disposable MountFolder(std::filesystem::path folder);

bool Exists(std::string_view path);
// Takes what ReadAhead has read of the path, if anything.
std::optional<std::string> Read(std::string_view path);
// Reads the files on a worker, keeping them for the next Read of each, so that a large file's unpacking and checksum
// cost the main thread nothing. A mount or unmount drops what is kept.
Task<> ReadAhead(std::vector<std::string> paths);
// Drops what ReadAhead kept of the paths and nobody has read.
void ForgetReadAhead(const std::vector<std::string>& paths);
// Every path that begins with `prefix`, sorted.
std::vector<std::string> Paths(std::string_view prefix = {});

std::shared_ptr<void> LoadCached(const std::type_info& type, std::string_view path,
                                 std::shared_ptr<void> (*load)(std::string_view));

// The shared T that `static Ref<T> T::Load(std::string_view path)` makes of a path. Null when that gives null, or
// throws, which is logged with the path. It is kept until a source is unmounted.
template <class T>
Ref<T> Load(std::string_view path) {
  return std::static_pointer_cast<T>(
      LoadCached(typeid(T), path, [](std::string_view p) -> std::shared_ptr<void> { return T::Load(p).Shared(); }));
}

// Forgets the cached objects that nobody else holds.
void ReleaseUnused();

// Until disposed, what is loaded stays cached through unmounts and ReleaseUnused. Only for a process that mounts the
// same files again, as a test that restarts the game over and over does: it spares parsing them each time.
Disposable KeepLoaded();
// Whether a KeepLoaded is in force: others that parse the same files on each start may keep what they made too.
bool IsKeepingLoaded();

}  // namespace Resources
}  // namespace kest
