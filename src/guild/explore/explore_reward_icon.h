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

// The full amounts of the rewards that a guild's members share.
struct KeGuildSharedRewards {
  int gold = 0;
  int medal = 0;
  int guildExp = 0;
};

// An icon under `parent` for each shared reward that is not 0, in the order gold, medals, guild experience, the count
// made by `countOf` from the full amount.
void AddGuildRewardIcons(const KeGuildSharedRewards& rewards, Handle<Node> parent,
                         const std::function<std::int64_t(int)>& countOf);
void AddExploreRewardIcons(const KeTableExploreData& row, Handle<Node> parent,
                           const std::function<std::int64_t(int)>& countOf);

}  // namespace kest
