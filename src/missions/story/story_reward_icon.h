#pragma once

#include "items/icons/icon.h"
#include "tables/fwd.h"

namespace kest {

class Image;
class Text;

// A reward in a story's list ("StoryMode/StoryMode_Rwd_Icon"): an item with its count and tooltip, or the portrait of
// the outfit that a story unlocks, framed and without either.
class KeUISStoryRewardIcon : public KeUIIcon {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableRwdElementData> rewardData);
  // The id is the outfit's, a CharShow row.
  void InitPortrait(int charShowId);

 private:
  void ShowBorder(bool shown);

  Handle<Image> imgIcon;
  Handle<Text> txCount;
};

// Returns the icons under the root to their pool, then lists the portrait (when a story unlocks one) and a reward
// list's items.
void SetStoryRewardIcons(Handle<Node> root, int rewardFixId, int portraitCharShowId = 0);
void AddStoryRewardIcons(Handle<Node> root, int rewardFixId);

}  // namespace kest
