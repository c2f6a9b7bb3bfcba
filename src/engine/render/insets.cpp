#include "engine/render/insets.h"

#include "engine/scene/field_type.h"
#include "engine/text/strings.h"

namespace kest {

void ParseField(std::string_view text, Insets& value) {
  std::vector<float> sides;
  for (const std::string& word : Split(text, ' ', EmptyParts::Drop)) ParseField(word, sides.emplace_back());
  const std::size_t count = sides.size();
  if (count != 1 && count != 2 && count != 4) {
    throw std::invalid_argument('"' + std::string(text) + "\" is not one, two or four numbers");
  }
  value = {sides[0], sides[1 % count], sides[2 % count], sides[3 % count]};
}

}  // namespace kest
