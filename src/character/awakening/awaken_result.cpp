/*
 * Presents the outcome of an awakening: the changed stats, a newly opened skill and up to two
 * feature announcements. Init fills the icon and the rows, then starts two routines side by side.
 * CoClosable lifts the bar on closing after a short time, while CoReveal shows rows, skill and
 * announcements in turn. The end of the skill card's movement is reported to OnSkillAnimComplete,
 * and CoReveal polls _finishedSkillAnim with an upper limit.
 */
#include "character/awakening/awaken_result.h"

#include "assets/asset_manager.h"
#include "character/awakening/awaken_anim.h"
#include "character/awakening/awaken_stat_compare.h"
#include "character/skills/char_sub_skl_info.h"
#include "core/options/option_data.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_char_party.h"
#include "protocol/core/character.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/text.h"
#include "ui/animation/tweens.h"
#include "ui/utils/images.h"

namespace kest {
namespace {

constexpr char kPartyIcon[] = "Common/Com_Icon_PartyCharSub";
constexpr int kTextSkillCap = 2001944;
constexpr int kTextReforgeTitle = 2003694;
constexpr int kTextReforgeDesc = 2003696;
constexpr int kIconReforge = 1087;
constexpr int kTextStatTreeTitle = 2003693;
constexpr int kTextStatTreeDesc = 2003695;
constexpr int kIconStatTree = 1086;
constexpr double kClosableAfter = 2;
constexpr double kRowGap = 0.1;
constexpr double kSkillPoll = 0.2;
// With kSkillPoll this caps the wait for the skill card at 20 times 0.2, or 4 s.
constexpr int kSkillPolls = 20;
constexpr double kSkillLinger = 1;
constexpr double kAnnouncementTail = 1;

// A missing child or text component is skipped, so a row may lack some of its labels.
void SetLabel(const Handle<Node>& cell, std::string_view path, std::string_view text) {
  const auto node = cell->Find(path);
  if (const auto label = node ? node->Get<Text>() : nullptr) label->SetText(text);
}

Handle<Node> FirstChild(const Handle<Node>& target) { return target->ChildCount() > 0 ? target->Child(0) : nullptr; }

Handle<Animator> ArrowOf(const Handle<Node>& target) {
  const auto row = FirstChild(target);
  return row ? row->GetInChildren<Animator>(Include::Inactive) : nullptr;
}

}  // namespace

KEST_REGISTER(KeUICharAwakenSubPopup, Component) { KEST_FIELDS(_icon, _title, _descript); }

// Returns the clip length for the caller to wait on. Both announcements share this popup, so a
// second call before that wait ends would replace the first text.
float KeUICharAwakenSubPopup::Show(int titleId, int descId, int iconId) {
  GetNode()->SetActive(true);
  _title->SetText(GetString(titleId));
  _descript->SetText(GetString(descId));
  KeUIUtils::SetTableIconImage(iconId, _icon);
  if (const auto animator = GetNode()->GetInChildren<Animator>()) animator->Play();
  return GetAnimPlayLength();
}

float KeUICharAwakenSubPopup::GetAnimPlayLength() const { return FirstClipLength(GetNode()); }

KEST_REGISTER(KeUICharAwakenResult, KeUIWindow) {
  KEST_FIELDS(m_goNewSkill, m_trChanges, m_trCharIcon, m_subPopupAnim);
  KEST_HANDLERS(OnBtnBg, OnSkillAnimComplete);
}

void KeUICharAwakenResult::OnStart() {
  KeUIWindow::OnStart();
  // Subscribed once here and not in Init, where each further call would add another subscription.
  if (const auto move = m_goNewSkill->Get<KeTweenMove>()) {
    move->CompleteCallback.Subscribe(this, [this] { OnSkillAnimComplete(); });
  }
}

void KeUICharAwakenResult::Init(int charId, int awakenLvl, Ref<CharParamProto> PrevParam, Ref<CharParamProto> CurrParam,
                                int skillActId, int skillPasId) {
  m_bIsCloasable = false;
  m_iCharId = charId;
  m_skillActId = skillActId;
  m_skillPasId = skillPasId;
  m_goNewSkill->SetActive(false);
  m_subPopupAnim->GetNode()->SetActive(false);
  CreateCharIcon(m_trCharIcon, charId);

  const auto& rows = AwakenStatRows();
  const int stats = static_cast<int>(rows.size());
  // Stats are matched to rows by position. The shorter of the two sets the end, and if either
  // parameter set is null no stat is filled in.
  for (int k = 0; k < stats && k < m_trChanges->ChildCount() && PrevParam && CurrParam; ++k) {
    SetChangeInfo(m_trChanges->Child(k), rows[k].nameId, rows[k].value(*PrevParam), rows[k].value(*CurrParam));
  }
  // The row after the last stat shows the skill level cap. With 6 stats that is child 6, the
  // seventh, comparing the cap of the level before with that of the new level.
  if (stats < m_trChanges->ChildCount()) {
    const auto& levels = Tables().SklCharSubLv();
    SetChangeInfo(m_trChanges->Child(stats), kTextSkillCap,
                  static_cast<float>(levels.GetCurrUpgradeMaxLevel(awakenLvl - 1)),
                  static_cast<float>(levels.GetCurrUpgradeMaxLevel(awakenLvl)));
  }
  StartRoutine(CoClosable());
  StartRoutine(CoReveal());
  const auto& constants = *Tables().GameConstant();
  // The match is exact, so each feature is announced at its own level: with a grade of 3, level 3
  // shows it and level 4 does not.
  _showReforge = awakenLvl == constants.CharReforgeGrade;
  _showStatTree = awakenLvl == constants.CharStatTreeGrade;
}

Handle<Node> KeUICharAwakenResult::CreateCharIcon(const Handle<Node>& parent, int charId) {
  // The icon is created once and refilled later, so the parent matters just for the call that
  // creates it.
  if (!m_charIcon)
    m_charIcon = KeAssetManager::Instance().GetAsset<KeUISIconCharParty>(EAssetType::UI, kPartyIcon, parent);
  if (!m_charIcon) return nullptr;
  m_charIcon->SetIconCollection(KeDataManager::Instance().GetCharById(charId), ECharacterOrderBy::BattlePoint, false,
                                true, false);
  m_charIcon->ShowAwakenLv(false);
  return m_charIcon->GetNode();
}

void KeUICharAwakenResult::SetChangeInfo(const Handle<Node>& target, int nameId, float prevValue, float currValue) {
  const auto row = FirstChild(target);
  if (!row) return;
  SetLabel(row, "Name", GetString(nameId));
  SetLabel(row, "PrevValue", ToNumberString(prevValue));
  SetLabel(row, "CurrValue", ToNumberString(currValue));
}

// Switches the content below the slot; the slot itself stays active.
void KeUICharAwakenResult::ActiveChangeInfo(bool active, const Handle<Node>& target) {
  if (const auto row = FirstChild(target)) row->SetActive(active);
}

void KeUICharAwakenResult::PlayArrowAnim(const Handle<Node>& target) {
  const auto animation = ArrowOf(target);
  if (!animation) return;
  // Brings back the parts that StopArrowAnim hid. Stop then comes before Play so that the
  // animation starts afresh.
  for (const auto& child : animation->GetNode()->Children()) child->SetActive(true);
  animation->Stop();
  animation->Play();
}

void KeUICharAwakenResult::StopArrowAnim(const Handle<Node>& target) {
  const auto animation = ArrowOf(target);
  if (!animation) return;
  animation->Stop();
  const auto holder = animation->GetNode();
  // Hides every child but the last: of 4 children, 0 to 2 go dark and 3 stays as the resting
  // picture.
  for (int c = 0; c + 1 < holder->ChildCount(); ++c) holder->Child(c)->SetActive(false);
}

// Runs beside CoReveal, so the player may close the window before the reveal has finished.
Routine KeUICharAwakenResult::CoClosable() {
  co_await Delay(kClosableAfter);
  m_bIsCloasable = true;
}

Routine KeUICharAwakenResult::CoReveal() {
  const auto rows = m_trChanges->Children();
  // All rows are hidden before the first delay, so none shows early. They then appear 0.1 s apart,
  // and the arrows start together once the last is out.
  for (const auto& row : rows) {
    StopArrowAnim(row);
    ActiveChangeInfo(false, row);
  }
  for (const auto& row : rows) {
    ActiveChangeInfo(true, row);
    co_await Delay(kRowGap);
  }
  for (const auto& row : rows) PlayArrowAnim(row);

  if (m_skillActId >= 1 || m_skillPasId >= 1) {
    // Cleared before the card starts moving; clearing it afterwards could wipe out a completion
    // already reported.
    _finishedSkillAnim = false;
    ShowSkillInfo();
    // The limit lets the reveal go on when no completion comes, as with a card that has no
    // KeTweenMove.
    for (int polls = 0; !_finishedSkillAnim && polls < kSkillPolls; ++polls) co_await Delay(kSkillPoll);
    co_await Delay(kSkillLinger);
    m_goNewSkill->SetActive(false);
  }
  // The call starts the popup and gives its length, so a 2 s clip holds the routine for 3 s. This
  // keeps the next announcement from cutting it short.
  if (_showReforge) co_await Delay(ShowReforgeAnim() + kAnnouncementTail);
  if (_showStatTree) co_await Delay(ShowStatTreeAnim() + kAnnouncementTail);
}

// The active skill wins when the level opens both.
void KeUICharAwakenResult::ShowSkillInfo() {
  // Init has hidden the card, so the search must include inactive nodes.
  const auto cell = m_goNewSkill->GetInChildren<KeUISCharSubSklInfo>(Include::Inactive);
  const auto active = m_skillActId >= 1 ? Tables().SklAct()[m_skillActId] : nullptr;
  const auto passive = m_skillPasId >= 1 ? Tables().SklPas()[m_skillPasId] : nullptr;
  // An id without a table row leaves the card hidden.
  if (!cell || (!active && !passive)) return;
  // Back to the origin before TweenPlay, since an earlier run may have left the card elsewhere.
  m_goNewSkill->SetAnchoredPosition({0, 0});
  m_goNewSkill->SetActive(true);
  if (active) {
    cell->Init(active, 1, 0, false, true);
  } else {
    cell->Init(passive, 1, 0, false);
  }
  if (const auto move = m_goNewSkill->Get<KeTweenMove>()) move->TweenPlay();
}

float KeUICharAwakenResult::ShowReforgeAnim() {
  return m_subPopupAnim->Show(kTextReforgeTitle, kTextReforgeDesc, kIconReforge);
}

float KeUICharAwakenResult::ShowStatTreeAnim() {
  return m_subPopupAnim->Show(kTextStatTreeTitle, kTextStatTreeDesc, kIconStatTree);
}

void KeUICharAwakenResult::OnBtnBg() {
  if (m_bIsCloasable) Close();
}

// Going back follows the same rule as a tap on the background, and returns true even while closing
// is still barred.
bool KeUICharAwakenResult::ProcessSelfBackNavigation() {
  OnBtnBg();
  return true;
}

}  // namespace kest
