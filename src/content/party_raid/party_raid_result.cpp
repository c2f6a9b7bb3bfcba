/*
 * Shows how a party raid battle ended, as a set of member panels that can be swapped for one
 * member's list of fighters. InitPartyRaid keeps the party, then fills rewards, enemy rows and
 * panels, and starts on the panels. SetMemberInfo adds up the fighter displays of a member into
 * health and damage; OnClickMemberDetail reads the same displays later, so m_Party must stay
 * filled while the window is up.
 */
#include "content/party_raid/party_raid_result.h"

#include "assets/asset_manager.h"
#include "battle/battle_manager.h"
#include "battle/window/actor_info.h"
#include "content/party_raid/party_raid_matching.h"
#include "data/changeset/user_data_changeset.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "protocol/battle_guild/party_raid.h"
#include "protocol/core/battle.h"

namespace kest {
namespace {

constexpr char kHpPath[] = "Info/HP";
constexpr char kInfoPath[] = "Info";
constexpr char kDamageSharesPath[] = "DamageShares";

void SetRange(Slider& slider, float max, float value) {
  slider.SetMinValue(0);
  slider.SetMaxValue(max);
  slider.SetValueSilently(value);
}

}  // namespace

KEST_REGISTER(KeUIPartyRaidResultEx, KeUIBattleResult) {
  KEST_FIELDS(m_goPartyScroll, m_goPartyMemberView, m_goSwapButton, m_goRewardEmpty, m_ListIconMatching, m_sDamage1,
              m_sDamage2, m_sDamage3);
  KEST_HANDLERS(OnClickMemberDetail, OnClickSwap);
}

// Fighters are keyed by member number from 1, so panel 0 asks for member 1. The list comes back by
// reference, hence the static empty one for a member without fighters.
const List<Handle<KeUISBattleActorInfo>>& KeUIPartyRaidResultEx::DisplaysOf(int member) const {
  static const List<Handle<KeUISBattleActorInfo>> kNone;
  const auto found = m_Party.fighters.find(member);
  return found == m_Party.fighters.end() ? kNone : found->second;
}

KeUIBattleResult::Self KeUIPartyRaidResultEx::InitPartyRaid(Manager manager, Ref<PartyRaidBattleStartRes> res,
                                                            Changes changes, RaidParty party) {
  m_Party = std::move(party);
  // An answer without battle_start counts as a loss.
  const bool win = res->battle_start && res->battle_start->battle_result == BattleResult::WIN;
  ClearInfo();
  // The empty-reward node is for a win without changes; a loss shows neither it nor rewards.
  m_goRewardEmpty->SetActive(win && !changes);
  if (win && changes) SetReward(changes->GenerateRwdItems(), changes->GenerateRwdOverrideItems());
  SetWinLose(win);
  SetBuffIcon(win, res->time_reward_event_rate);
  m_goPartyScroll->SetActive(false);
  m_goPartyMemberView->SetActive(true);
  m_goSwapButton->SetActive(false);
  for (const auto& hud : manager->UIEnemyInfo()) AddRow(m_trWinEnemyRoot, hud, {BattleType::PARTY_RAID_BATTLE}, false);
  SetMemberInfo(win);
  CheckTutorial();
  return this;
}

void KeUIPartyRaidResultEx::SetMemberInfo(bool bWin) {
  const auto& members = m_Party.members;
  List<float> damages;
  float total = 0;
  int mvp = -1;
  for (int i = 0; i < m_ListIconMatching.Count(); ++i) {
    const auto panel = m_ListIconMatching[i];
    const bool shown = i < members.Count();
    panel->GetNode()->SetActive(shown);
    if (!shown) continue;
    panel->SetMaching(members[i], true);
    float hp = 0, maxHp = 0, damage = 0;
    for (const auto& hud : DisplaysOf(i + 1)) {
      hp += hud->GetHP();
      maxHp += static_cast<float>(hud->GetMaxHP());
      damage += static_cast<float>(hud->GetDamageRecord());
    }
    SetActiveIfAny(panel->GetNode()->Find(kInfoPath), true);
    if (const auto bar = panel->GetNode()->Find(kHpPath)) SetRange(*bar->Get<Slider>(), maxHp, hp);
    // The first of equals keeps the mark.
    if (damage > 0 && (mvp < 0 || damage > damages[mvp])) mvp = i;
    // Shown panels come first without gaps, so an index in damages is also the panel's index.
    damages.push_back(damage);
    total += damage;
  }
  SetActiveIfAny(m_goPartyMemberView->Find(kDamageSharesPath), bWin);
  if (!bWin) {
    for (const auto& slider : {m_sDamage1, m_sDamage2, m_sDamage3}) SetRange(*slider, 1, 0);
    return;
  }
  if (mvp >= 0 && m_ListIconMatching[mvp]->GetNode()->IsActive()) m_ListIconMatching[mvp]->ShowMvp(true);
  // The shares are running sums on one scale: damages of 30, 50 and 20 give a maximum of 100 and
  // values of 30, 80 and 100.
  const float first = damages.HasIndex(0) ? damages[0] : 0;
  SetRange(*m_sDamage1, total, first);
  SetRange(*m_sDamage2, total, damages.HasIndex(1) ? first + damages[1] : 0);
  SetRange(*m_sDamage3, total, total);
}

void KeUIPartyRaidResultEx::OnClickMemberDetail(int index) {
  m_goSwapButton->SetActive(true);
  m_goPartyScroll->SetActive(true);
  m_goPartyMemberView->SetActive(false);
  // Rows of the member opened before go first, or the lists would pile up. `index` is the member
  // number from 1 that DisplaysOf expects.
  KeAssetManager::Instance().PutAssetChild(m_trWinAllyRoot);
  for (const auto& hud : DisplaysOf(index)) AddRow(m_trWinAllyRoot, hud, {BattleType::PARTY_RAID_BATTLE}, true);
}

void KeUIPartyRaidResultEx::OnClickSwap() {
  m_goSwapButton->SetActive(false);
  m_goPartyScroll->SetActive(false);
  m_goPartyMemberView->SetActive(true);
}

}  // namespace kest
