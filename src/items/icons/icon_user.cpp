/*
 * Draws the icons that stand for players: a general portrait, a battle slot with health and power,
 * and a guild member who can be ticked. The portrait and member icons share the portrait lookup
 * and decide at each fill whether a tap does anything, clearing the old action first. A tap on a
 * portrait asks the server for the profile and opens a popup with the answer. The battle slot
 * instead remembers its battle type and character at the fill, and uses both later for the health
 * bar and for the details it asks of the popup around it.
 */
#include "items/icons/icon_user.h"

#include "battle/party/battle_user_info.h"
#include "character/profile/friend_info.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "core/utils/utils.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "guild/hall/guild_main.h"
#include "guild/member/guild_member_info.h"
#include "guild/shop/guild_gift.h"
#include "items/icons/icon_char_party.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/character_item/simple_char.h"
#include "protocol/core/user.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/buttons/button_ex.h"
#include "ui/utils/images.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr float kHalfLife = 0.5f;
constexpr int kTextMemberLevel = 2001334;
constexpr Color kHealthy{36 / 255.f, 172 / 255.f, 11 / 255.f, 1};
constexpr Color kHurt{248 / 255.f, 55 / 255.f, 78 / 255.f, 1};

// False as long as there is no user data, so a portrait then counts as someone else's.
bool IsOwnIdx(std::int64_t userIdx) {
  const auto& user = KeDataManager::Instance().User;
  return user && userIdx == user->UserIdx;
}

// The portrait and its frame, which the Portrait row's character chooses.
void ShowPortrait(int portraitId, Handle<Image> icon, Handle<Image> border) {
  const auto row = KeTableManager::Instance().Portrait()[portraitId];
  // An unknown portrait leaves the picture and the frame as they were.
  if (!row) return;
  KeUIUtils::SetPortraitIcon(row->Show, icon);
  if (const auto character = KeTableManager::Instance().Character()[row->Char]; character && border) {
    KeUIUtils::SetCharBorderIcon(character->BaseAwakenLv, border);
  }
}

}  // namespace

KEST_REGISTER(KeUISIconUser, KeUIIcon) {
  KEST_FIELDS(m_imgIcon);
  KEST_OPTIONAL_FIELDS(m_goIsLock, m_imgBorder, m_goUICharacterActive, m_txBattlePoint);
}

void KeUISIconUser::GetAsset(EAssetType type) {
  KeUIIcon::GetAsset(type);
  guildMemberProto = nullptr;
  UICharSelectActive(false);
}

void KeUISIconUser::SetIconUser(int portraitId, std::int64_t idx, bool defaultAction,
                                std::function<void()> touchEvent) {
  PortraitId = portraitId;
  userIdx = idx;
  // A fill forgets the guild member, so an owner who wants the member popup has to set it after
  // this call.
  guildMemberProto = nullptr;
  ShowPortrait(portraitId, m_imgIcon, m_imgBorder);
  SetActiveIfAny(m_goIsLock, false);

  // The icon may carry the action of an earlier player, and the early returns below set none, so
  // it has to go first.
  ClearOnClick();
  // This test comes before the given action: index 0 and the player's own index get no tap, even
  // with a touchEvent. For others, touchEvent wins over defaultAction.
  if (idx == 0 || IsOwnIdx(idx)) return SetPressable(false);
  if (touchEvent) {
    SetOnClick(std::move(touchEvent));
    return SetPressable(true);
  }
  if (!defaultAction) return SetPressable(false);
  SetOnClick([this] { OnBtnPortrait(); });
  SetPressable(true);
}

// The icon's own button delivers the tap, so only the press effect says whether there is one.
void KeUISIconUser::SetPressable(bool pressable) {
  if (const auto scale = Get<ButtonScale>()) scale->SetEnabled(pressable);
}

void KeUISIconUser::SetBorderIcon(int level) {
  if (m_imgBorder) KeUIUtils::SetCharBorderIcon(level, m_imgBorder);
}

void KeUISIconUser::SetUserName(const std::string& name) {
  // Not a registered field but a child found by name, which must carry a Text if it is there.
  if (const auto label = GetNode()->Find("Txt_Name")) label->Get<Text>()->SetText(KeUIUtils::PlayerText(name));
}

void KeUISIconUser::SetLockIconActive(bool bLock) {
  SetActiveIfAny(m_goIsLock, bLock);
  if (const auto button = Get<Button>()) button->SetInteractable(!bLock);
}

void KeUISIconUser::SetBattlePoint(float battlePoint) {
  if (!m_txBattlePoint) return;
  m_txBattlePoint->SetActive(true);
  // The cast cuts the fraction off, so 1234.9 shows as 1234.
  m_txBattlePoint->SetText(ToNumberString(static_cast<std::int64_t>(battlePoint)));
}

void KeUISIconUser::OnBtnPortrait() {
  if (!IsOwnIdx(userIdx)) UserProfileInfoAsync(userIdx, guildMemberProto);
}

// What is needed from the icon is read before the wait. The index and the member are parameters,
// held by the coroutine itself, so the code after the wait touches no field of an icon that may be
// gone or refilled by then.
Task<> KeUISIconUser::UserProfileInfoAsync(std::int64_t idx, Ref<GuildMemberProto> member) {
  const auto source = KeUIWindowRef::Around(*GetNode());
  // A member's row in the hall: the hall's count of sub-leaders caps a promotion from her popup.
  const auto hall = GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey());
  // Outside the hall there is no count, and 0 is passed.
  const int subLeaders = hall ? hall->GetGuildMemberCnt(GuildGradeType::GUILD_GRADE_SUB_LEADER) : 0;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(source, UserProfileInfoReq{idx});
  // A failed request or a context that is no longer valid opens nothing.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  // The member given at the tap decides which popup shows the same answer.
  if (member) {
    const auto info = KeUIManager::Instance().OpenPopup<KeUIGuildMemberInfo>(KeDefine::UI_GUILD_MEMBER_INFO);
    if (info) info->Init(res, member, subLeaders);
    co_return;
  }
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIFriendInfo>(KeDefine::UI_FRIEND_INFO);
  if (popup) popup->Init(res, PartyType::PARTY_NONE);
}

KEST_REGISTER(KeUISIconUserSimple, KeAssetUI) {
  KEST_FIELDS(m_hpSlider, m_imgIcon, m_imgBorder, m_txBattlePoint);
  KEST_OPTIONAL_FIELDS(m_goIsLock);
  KEST_HANDLERS(OnBtnDetail);
}

void KeUISIconUserSimple::SetMarksActive(bool active) {
  for (const char* part : {"Attr", "AwakenLv", "JobType", "BPIcon"}) SetActiveIfAny(GetNode()->Find(part), active);
}

void KeUISIconUserSimple::SetIconUserSimple(const SimpleCharProto& charData, BATTLE_TYPE bType, int userLv) {
  battleType = bType;
  // At the fill only a land war shows the bar; a guild battle gets it with the first
  // UpdateHPSlider.
  m_hpSlider->SetActive(bType == BATTLE_TYPE::GUILD_LANDWAR);
  m_imgBorder->SetActive(true);
  // SetLockIcon hides the border and the portrait's parent, so a slot that was locked needs both
  // back.
  m_imgIcon->GetNode()->Parent()->SetActive(true);

  const auto row = KeTableManager::Instance().Character()[charData.char_id];
  // A main character's portrait follows the age that the user level gives; others, and ids without
  // a row, take it from their stats.
  if (row && row->Type == CharType::CT_CHAR_MAIN) {
    const auto show = KeDataManager::GetCharShowByAge(charData.char_id, charData.job, KeDataRules::CalcAgeType(userLv));
    if (show) KeUIUtils::SetPortraitIcon(show->Id, m_imgIcon);
  } else if (const auto stat = KeDataManager::GetCharStat(charData.char_id, charData.job)) {
    KeUIUtils::SetPortraitIcon(stat->Show, m_imgIcon);
  }
  selectCharId = charData.char_id;
  SetCharBorder(charData.awaken_lv);
  SetMarksActive(true);
  // Has to come after SetMarksActive, which turns the stars on with the other marks. At level 0
  // this hides them again; in the reverse order they would stay visible.
  UpdateAwakenLv(charData.awaken_lv);
  if (row) {
    UpdateJobType(row->JobType);
    UpdateAttr(row->Attr);
  }
  m_txBattlePoint->SetText(ToNumberString(charData.battle_point));
  SetBattlePointActive(true);
  SetActiveIfAny(m_goIsLock, false);
}

void KeUISIconUserSimple::SetCharBorder(int level) { KeUIUtils::SetCharBorderIcon(std::max(level, 1), m_imgBorder); }

void KeUISIconUserSimple::UpdateAwakenLv(int level) {
  const auto stars = GetNode()->Find("AwakenLv");
  if (!stars) return;
  stars->SetActive(level != 0);
  ShowAwakenStars(stars, level);
}

void KeUISIconUserSimple::UpdateJobType(int jobType) {
  const auto mark = GetNode()->Find("JobType");
  // Values outside 1 to 4 leave the picture unchanged.
  if (mark && jobType >= 1 && jobType <= 4)
    KeUIUtils::SetJobTypeIconEx(static_cast<JobType>(jobType), mark->Get<Image>());
}

void KeUISIconUserSimple::UpdateAttr(int attr) {
  const auto mark = GetNode()->Find("Attr");
  if (mark && attr >= 1 && attr <= 4) KeUIUtils::SetAttrTypeIconEx(attr, mark->Get<Image>());
}

void KeUISIconUserSimple::SetLockIcon() {
  SetActiveIfAny(m_goIsLock, true);
  m_hpSlider->SetActive(false);
  m_imgBorder->SetActive(false);
  m_imgIcon->GetNode()->Parent()->SetActive(false);
  SetMarksActive(false);
  m_txBattlePoint->SetText("");
  // A slot without a character has no power to show, nor its mark.
  SetBattlePointActive(false);
  // OnBtnDetail takes 0 as an empty slot and ignores the tap.
  selectCharId = 0;
}

void KeUISIconUserSimple::SetBattlePointActive(bool active) {
  if (const auto row = GetNode()->Find("BP")) row->SetActive(active);
}

void KeUISIconUserSimple::UpdateHPSlider(const LandWarBattleCharProto& defenseChar) {
  const bool shows = battleType == BATTLE_TYPE::GUILD_LANDWAR || battleType == BATTLE_TYPE::GUILD_BATTLE;
  m_hpSlider->SetActive(shows);
  if (shows) {
    // The test keeps a character with no life total from a division by zero; her bar is empty and
    // takes the hurt colour. A ratio of exactly 0.5 still counts as healthy.
    const float ratio = defenseChar.life > 0 ? defenseChar.life_play / defenseChar.life : 0;
    m_hpSlider->SetValue(ratio);
    if (const auto fill = m_hpSlider->Fill()) fill->SetColor(ratio >= kHalfLife ? kHealthy : kHurt);
  }
  // Applies in every battle type, also where the bar is hidden: no life left shows the lock.
  SetActiveIfAny(m_goIsLock, defenseChar.life_play == 0);
}

void KeUISIconUserSimple::OnBtnDetail() {
  const auto popup = GetNode()->GetInParents<KeUIBattleUserInfo>(KeUIBattleUserInfo::PartKey());
  // The details appear inside the surrounding popup, so it has to exist and be visible, and the
  // slot has to hold a character.
  if (!popup || !popup->GetNode()->IsActiveInHierarchy() || selectCharId == 0) return;
  switch (battleType) {
    case BATTLE_TYPE::PVP: return popup->PvpPartyInfo(selectCharId);
    case BATTLE_TYPE::GUILD_LANDWAR: return popup->LandWarPartyInfo(selectCharId);
    case BATTLE_TYPE::GUILD_BATTLE: return popup->GuildBattlePartyInfo(selectCharId);
    case BATTLE_TYPE::NONE: return;
  }
}

KEST_REGISTER(KeUISIconGuildMember, KeUIIcon) {
  KEST_FIELDS(m_imgIcon, m_txMemberLevel, m_txMemberName, m_goCheck);
  KEST_OPTIONAL_FIELDS(m_imgBorder);
}

void KeUISIconGuildMember::SetIconUser(Ref<GuildMemberProto> memberData, Handle<KeUIGuildGift> uiGift, bool clickEvent,
                                       std::function<void()> touchEvent) {
  m_uiGift = uiGift;
  // The tick is kept from before rather than cleared, so a cell that now shows another member
  // needs a MemberSelect call to match.
  m_goCheck->SetActive(m_IsCheck);
  ClearOnClick();
  // Without a member the old texts and portrait stay, but the tap is gone.
  if (!memberData) return SetPressable(false);
  PortraitId = memberData->portrait_id;
  UserIdx = memberData->member_idx;
  ShowPortrait(PortraitId, m_imgIcon, m_imgBorder);
  m_txMemberLevel->SetText(GetString(kTextMemberLevel, std::to_string(memberData->lv)));
  m_txMemberName->SetText(KeUIUtils::PlayerText(memberData->member_name));

  if (UserIdx == 0 || !clickEvent) return SetPressable(false);
  if (touchEvent) {
    SetOnClick(std::move(touchEvent));
    return SetPressable(false);
  }
  SetOnClick([this] { OnBtnCheck(); });
  SetPressable(true);
}

void KeUISIconGuildMember::SetPressable(bool pressable) {
  if (const auto scale = Get<ButtonScale>()) scale->SetEnabled(pressable);
}

void KeUISIconGuildMember::SetBorderIcon(int level) {
  if (m_imgBorder) KeUIUtils::SetCharBorderIcon(level, m_imgBorder);
}

// Only changes the tick and tells nobody, so the owner can call it without getting OnMemberChecked
// back.
void KeUISIconGuildMember::MemberSelect(bool selected) {
  m_IsCheck = selected;
  m_goCheck->SetActive(selected);
}

void KeUISIconGuildMember::OnBtnCheck() {
  MemberSelect(!m_IsCheck);
  // Reports the state after the toggle: a tap on an unticked member passes true.
  if (m_uiGift) m_uiGift->OnMemberChecked(UserIdx, m_IsCheck);
}

}  // namespace kest
