#include "engine/render/text_size_group.h"

#include <algorithm>
#include <map>

#include "engine/render/text.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(TextSizeGroup, Component) {}

// Every frame, since a label may change its text or a tab be shown at any time. A cap that stays the same costs
// nothing: the texts keep their arrangement.
void TextSizeGroup::LateUpdate() {
  const auto texts = GetNode()->GetAllInChildren<Text>();
  std::map<float, float> least;
  for (const Handle<Text>& text : texts) {
    const float made = text->Format().size;
    const float fitted = text->FittedSize();
    const auto [it, isNew] = least.try_emplace(made, fitted);
    if (!isNew) it->second = std::min(it->second, fitted);
  }
  for (const Handle<Text>& text : texts) text->CapSize(least[text->Format().size]);
}

}  // namespace kest
