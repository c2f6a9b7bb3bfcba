/*
 * Draws a character's portrait for the home screen and, if the second outfit is open, the other
 * outfit's portrait behind it. SetIcon stores the character, and UpdateUI then redraws everything
 * from that, the player's data and the recorded choice of outfit. SetPortraitIconAdult changes the
 * choice and redraws, so the icon keeps no copy of which outfit is in front.
 */
#include "items/icons/icon_char_sub_adult.h"

#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"
#include "protocol/character_item/home_char.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/story_tables.h"
#include "ui/utils/images.h"

namespace kest {
namespace {

// The border that marks the portrait of the second outfit.
constexpr int kSecondOutfitBorder = 8;
// The values of the record's `image`, which names the outfit in front.
constexpr int kFirstOutfit = 1;
constexpr int kSecondOutfit = 2;

Handle<Image> ImageAt(Handle<Node> portrait, std::string_view path) { return portrait->Find(path)->Get<Image>(); }

}  // namespace

KEST_REGISTER(KeUISIconCharSubAdult, KeUIIcon) {
  KEST_FIELDS(m_trFrontIcon, m_trBackIcon, m_imgFrontIcon, m_imgBackIcon, m_goActive);
}

void KeUISIconCharSubAdult::SetIcon(Ref<KeCharData> charInfo) {
  m_charInfo = charInfo;
  // Set before UpdateUI, which finds the portrait, the story and the recorded choice by this id.
  m_iCharId = charInfo->CharId;
  m_TableChar = Tables().Character()[m_iCharId];
  UpdateUI();
}

void KeUISIconCharSubAdult::UICharSelectActive(bool active) { m_goActive->SetActive(active); }

void KeUISIconCharSubAdult::UpdateBorder(Handle<Node> portrait) const {
  // Without character data the frame is that of awakening level 0.
  const int awakenLv = m_charInfo ? m_charInfo->AwakenLv : 0;
  KeUIUtils::SetCharBorderIcon(awakenLv, ImageAt(portrait, "Border"));
  KeUIUtils::SetIconCharSubBg(awakenLv, ImageAt(portrait, "Pos_UserIcon"));
}

bool KeUISIconCharSubAdult::HasSecondOutfit() const {
  // She has one outfit only.
  if (KeUtils::IsMainChar(m_iCharId) || Data().IsIOSReview) return false;
  const auto show = KeDataManager::GetCharShow(m_iCharId, m_charInfo ? m_charInfo->Job : 0);
  if (!show) return false;
  // The way to the answer runs from the character's show entry to the story group that names it,
  // then to the first story in that group with an OpenAdultResource. A gap anywhere means no
  // second outfit.
  const auto group = Tables().StoryCharGrp().Find([&](const auto& row) { return row->CharName == show->Id; });
  if (!group) return false;
  const auto stories = Tables().StoryMode().GetCharStoryList(group->Id);
  const auto story = stories.Find([](const auto& row) { return !row->OpenAdultResource.empty(); });
  return story && Data().IsClearStoryInfo(story->Group, story->Id);
}

Ref<HomeCharImageProto> KeUISIconCharSubAdult::ImageRecord() const { return Data().HomeCharImageChoice(m_iCharId); }

void KeUISIconCharSubAdult::UpdateUI() {
  const bool isMain = KeUtils::IsMainChar(m_iCharId);
  const auto show = KeDataManager::GetCharShow(m_iCharId, m_charInfo ? m_charInfo->Job : 0,
                                               isMain ? Data().User->AvatarId.Value() : 0);
  // Puts the normal border back first, since an earlier call may have left the second outfit's
  // border on this portrait.
  UpdateBorder(m_trFrontIcon);
  if (show) KeUIUtils::SetTableIconImage(show->Icon, m_imgFrontIcon);
  if (!show || !HasSecondOutfit()) return m_trBackIcon->SetActive(false);

  m_trBackIcon->SetActive(true);
  UpdateBorder(m_trBackIcon);
  const auto record = ImageRecord();
  if (!record) return;
  // The special border follows the outfit, not the position: with 1 recorded it goes on the back
  // portrait, with 2 on the front one.
  if (record->image == kFirstOutfit) {
    KeUIUtils::SetTableIconImage(show->Icon, m_imgFrontIcon);
    KeUIUtils::SetTableIconImage(show->Icon_Adult, m_imgBackIcon);
    KeUIUtils::SetBorderIconEx(kSecondOutfitBorder, ImageAt(m_trBackIcon, "Border"));
  } else if (record->image == kSecondOutfit) {
    KeUIUtils::SetTableIconImage(show->Icon_Adult, m_imgFrontIcon);
    KeUIUtils::SetTableIconImage(show->Icon, m_imgBackIcon);
    KeUIUtils::SetBorderIconEx(kSecondOutfitBorder, ImageAt(m_trFrontIcon, "Border"));
  }
}

void KeUISIconCharSubAdult::SetPortraitIconAdult() {
  // Must come before UpdateUI, which reads the choice back through ImageRecord.
  Data().FlipHomeCharImage(m_iCharId);
  UpdateUI();
}

}  // namespace kest
