#pragma once

#include <optional>
#include <string>

#include "engine/async/disposable.h"
#include "engine/resources/resources.h"

namespace kest {

// A source that names what it holds in a few bytes: two that give the same name hold the same files.
class NamedResourceSource : public ResourceSource {
 public:
  virtual std::string ContentName() const = 0;
};

namespace Resources {

// The names of the mounted sources in their order, which give the same reads whenever they come again; nothing while a
// source has no name.
std::optional<std::string> MountedContent();

// Until disposed, what is parsed of the mounted files may be kept by their content and taken again whenever the same
// content is mounted. Only for a process that starts the game over and over, as the tests do.
Disposable KeepParsesOfContent();
bool IsKeepingParsesOfContent();

}  // namespace Resources
}  // namespace kest
