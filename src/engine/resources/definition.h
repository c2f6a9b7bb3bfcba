#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/io/xml.h"
#include "engine/resources/resources.h"

namespace kest {

// Throws std::runtime_error when the file is missing, and AuthoringError when it is no XML.
XmlElement ReadDefinition(std::string_view assetPath, std::string_view extension);

// For a field that names an asset: the shared T, or std::invalid_argument.
template <class T>
Ref<T> ParseDefinitionField(std::string_view assetPath) {
  if (assetPath.empty()) return nullptr;
  const Ref<T> loaded = Resources::Load<T>(assetPath);
  if (!loaded) throw std::invalid_argument("cannot load " + std::string(assetPath));
  return loaded;
}

}  // namespace kest
