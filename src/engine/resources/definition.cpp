/*
 * Loads an asset's XML through the mounted sources: "UI/Mail" with ".xml" reads "UI/Mail.xml", the
 * name a missing file is reported under.
 */
#include "engine/resources/definition.h"

namespace kest {

XmlElement ReadDefinition(std::string_view assetPath, std::string_view extension) {
  const std::string file = std::string(assetPath).append(extension);
  const std::optional<std::string> text = Resources::Read(file);
  if (!text) throw std::runtime_error("there is no " + file);
  return XmlElement::Parse(file, *text);
}

}  // namespace kest
