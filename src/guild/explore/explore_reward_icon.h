#pragma once

#include <functional>
#include <string>

#include "items/icons/icon.h"
#include "protocol/core/enums.h"

namespace kest {

struct KeTableExploreData;

// One reward that an exploration shares among its members: gold, guild medals or guild experience.
class KeUISExploreRewardIcon : public KeUIIcon {
  KEST_COMPONENT;

 public:
  // The children of the icon parent, in order.
  enum Kind { Gold = 0, Medal = 1, GuildExp = 2 };

  void Init(int iconIndex, int count);
  void SetTooltip(RwdType rwdType, int itemId);
  void SetTooltip(std::string name, std::string desc);

 private:
  Handle<Node> iconParent;
  Handle<Text> txCount;
};

// An icon under `parent` for each shared reward of the row that is not 0, the count made by `countOf` from the
// row's full amount.
void AddExploreRewardIcons(const KeTableExploreData& row, Handle<Node> parent,
                           const std::function<std::int64_t(int)>& countOf);

}  // namespace kest
