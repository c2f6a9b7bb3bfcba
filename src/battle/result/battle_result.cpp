/*
 * Fills the window shown after a battle with the outcome, a row for each fighter and the rewards.
 * The Init methods here all reach ShowBattle before they add rewards, because it empties the roots
 * that rows and icons go into. Rows are read from the battle manager's HUD entries and their
 * fighters, so these must still exist when Init runs. OnSetupView reads the outcome and the reward
 * icons back from the nodes, so it relies on Init having run. A tutorial in progress is hidden
 * under the result, except after the defence war, and is shown again on closing.
 */
#include "battle/result/battle_result.h"

#include "content/arena/pvp_rank_change.h"

#include "assets/asset_manager.h"
#include "battle/battle_manager.h"
#include "battle/field/battle_actor.h"
#include "battle/window/actor_info.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/scroll_rect.h"
#include "engine/widgets/slider.h"
#include "items/icons/icon_counters.h"
#include "items/icons/icon_sub_char.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/boss.h"
#include "protocol/battle_guild/party_raid.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

using enum BattleType;

constexpr int kReplayWon = 1;
constexpr Color kDeadRow = Color::FromBytes(127, 130, 134);
constexpr Color kLivingRow = Color::FromBytes(71, 75, 82);

KeAssetManager& Assets() { return KeAssetManager::Instance(); }

bool IsWin(Handle<KeBattleManager> manager) { return manager->BattleInfo()->battle_result == BattleResult::WIN; }

}  // namespace

// One fighter's row, copied from the HUD at the moment of Init; it doesn't follow later changes.
class KeUISBattleResultActorInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(std::string_view stName, const KeUISBattleActorInfo& hud, bool isOwn) {
    const KeBattleActor& fighter = *hud.BattleActor();
    m_txName->SetText(stName);
    // Gives back the icon of an earlier Init, so that a row filled twice doesn't hold two.
    Assets().PutAssetChild(m_trIconRoot);
    const auto icon = Assets().GetAsset<KeUISIconSubChar>(EAssetType::UI, KeDefine::ICON_CHARSUB, m_trIconRoot);
    // Only an own fighter is looked up among the player's characters. Without the isOwn test, an
    // opponent with the same character id would appear as the player's own. When the lookup finds
    // nothing, the fighter's own data is used.
    if (const auto own = isOwn ? KeDataManager::Instance().GetCharById(fighter.CharId()) : nullptr) {
      icon->SetIconSubChar(own);
    } else {
      icon->SetIconSubChar(fighter.CharId(), fighter.AvatarId(), fighter.Job());
    }
    icon->SetDeadIconActive(fighter.isDead());

    // The maximum goes in first, so that the value is not set against the range of an earlier
    // fighter.
    m_sliderHp->SetMaxValue(static_cast<float>(hud.GetMaxHP()));
    m_sliderHp->SetValue(hud.GetHP());
    m_txHp->SetText(ToNumberString(WholePart(hud.GetHP())));
    m_txDamage->SetText(ToNumberString(hud.GetDamageRecord()));
    // Found by name and not through a bound field, so the row templates must keep a child called
    // Bg with an Image.
    GetNode()->Find("Bg")->Get<Image>()->SetColor(fighter.isDead() ? kDeadRow : kLivingRow);
  }

 private:
  Handle<Node> m_trIconRoot;
  Handle<Text> m_txName;
  Handle<Slider> m_sliderHp;
  Handle<Text> m_txHp;
  Handle<Text> m_txDamage;
};

KEST_REGISTER(KeUISBattleResultActorInfo, KeAssetUI) {
  KEST_FIELDS(m_trIconRoot, m_txName, m_sliderHp, m_txHp, m_txDamage);
}
KEST_REGISTER(KeUIBattleResult, KeUIWindow) {
  KEST_FIELDS(m_goWin, m_goLose, m_goWinRecord, m_goLoseRecord, m_trWinItemRoot, m_trWinAllyRoot, m_trWinEnemyRoot,
              m_trLoseAllyRoot, m_trLoseEnemyRoot);
  // A template may lack these, so code that uses m_goBuff or m_srLose tests it first, and without
  // reward frames the loop in OnSetupView has nothing to do.
  KEST_OPTIONAL_FIELDS(m_trLoseItemRoot, m_goRewardFrames, m_goBuff, m_srLose);
  KEST_HANDLERS(OnBtnOk, OnBtnUpgrade);
}

KeUIBattleResult::Self KeUIBattleResult::Show(std::string_view path) {
  return KeUIManager::Instance().OpenPopup<KeUIBattleResult>(path);
}

KeUIBattleResult::Self KeUIBattleResult::InitBoss(Manager manager, Ref<BossBattleStartRes> res, Changes changes) {
  // InitSolo has to come first: it clears the item root, and an experience icon added before it
  // would be gone.
  InitSolo(manager, changes, BOSS_BATTLE);
  if (IsWin(manager)) SetRewardExp(res->level_change_list);
  return this;
}

KeUIBattleResult::Self KeUIBattleResult::InitSolo(Manager manager, Changes changes, BattleType battleType) {
  // The defence war lends the player fighters, and its tutorial goes on over the result.
  const bool isDefense = battleType == DEFENSE_WAR_BATTLE;
  ShowBattle(manager, IsWin(manager), {battleType, !isDefense}, {});
  // The changes may be null, and then the window shows no items.
  if (IsWin(manager) && changes) SetReward(changes->GenerateRwdItems());
  if (!isDefense) CheckTutorial();
  return this;
}

KeUIBattleResult::Self KeUIBattleResult::InitPvp(Manager manager, Ref<PvpResultProto> result, Changes changes,
                                                 int replayWin, bool isReplayAttacker) {
  // A replayWin of 0 means a live battle, whose outcome the manager knows. In a replay, 1 shows a
  // victory and any other value, such as 2, a defeat.
  const bool isLive = replayWin == 0;
  const bool bWin = isLive ? IsWin(manager) : replayWin == kReplayWon;
  const bool isAttacker = isLive || isReplayAttacker;
  // The player's own characters stand on the side that attacked. In a replay that she watches as
  // the defender, isAttacker is false, so the enemy rows are the ones looked up among her
  // characters.
  ShowBattle(manager, bWin, {PVP_BATTLE, isAttacker}, {PVP_BATTLE, !isAttacker});
  SetRewardHonorAndPvpPoint(changes, bWin);
  CheckTutorial();
  // A lower number is a better rank: going from 40 to 25 opens the popup, while staying at 25
  // doesn't. Replays never open it.
  if (isLive && bWin && result && result->new_rank < result->old_rank) {
    KeUIManager::Instance().OpenPopup<KeUIPvpRankChange>(KeUIPvpRankChange::kPath, this)->Init(manager, result);
  }
  return this;
}

// The outcome comes from the caller here and not from the manager's battle info.
KeUIBattleResult::Self KeUIBattleResult::InitLandWar(Manager manager, bool isWin) {
  ShowBattle(manager, isWin, {LAND_WAR_BATTLE}, {LAND_WAR_BATTLE});
  CheckTutorial();
  return this;
}

KeUIBattleResult::Self KeUIBattleResult::InitPartyRaid(Manager manager, Ref<PartyRaidBattleStartRes> res,
                                                       Changes changes, RaidParty /*party*/) {
  return InitRaid(manager, changes, res->time_reward_event_rate);
}

KeUIBattleResult::Self KeUIBattleResult::InitPartyRaidSolo(Manager manager, Ref<PartyRaidSoloBattleStartRes> res,
                                                           Changes changes) {
  return InitRaid(manager, changes, res->time_reward_event_rate);
}

KeUIBattleResult::Self KeUIBattleResult::InitRaid(Manager manager, Changes changes, float rewardRate) {
  ShowBattle(manager, IsWin(manager), {NORMAL_BATTLE, true}, {});
  if (changes) SetReward(changes->GenerateRwdItems());
  // Must follow ShowBattle, whose ClearInfo switches the buff off.
  SetBuffIcon(IsWin(manager), rewardRate);
  CheckTutorial();
  return this;
}

void KeUIBattleResult::ShowBattle(Manager manager, bool bWin, Side allies, Side enemies) {
  // Empties both halves, whichever one the last result used, so nothing added before this call
  // survives it.
  ClearInfo();
  SetWinLose(bWin);
  SetAllyActor(bWin, manager, allies);
  SetEnemyActor(bWin, manager, enemies);
}

void KeUIBattleResult::SetWinLose(bool bWin) {
  m_goWin->SetActive(bWin);
  m_goLose->SetActive(!bWin);
  if (m_srLose) m_srLose->SetNormalizedPosition({0, 1});
}

// Also switches on the record of the half in use. SetEnemyActor doesn't do so and leaves that to
// this call.
void KeUIBattleResult::SetAllyActor(bool bWin, Manager manager, Side side) {
  (bWin ? m_goWinRecord : m_goLoseRecord)->SetActive(true);
  for (const auto hud : manager->UIAllyInfo()) AddRow(bWin ? m_trWinAllyRoot : m_trLoseAllyRoot, hud, side, true);
}

void KeUIBattleResult::SetEnemyActor(bool bWin, Manager manager, Side side) {
  for (const auto hud : manager->UIEnemyInfo()) AddRow(bWin ? m_trWinEnemyRoot : m_trLoseEnemyRoot, hud, side, false);
}

void KeUIBattleResult::AddRow(Handle<Node> parent, Handle<KeUISBattleActorInfo> hud, Side side, bool bAlly) const {
  // A HUD entry can be without a fighter. It gets no row, and Init of the row relies on that,
  // since it reads the fighter unchecked.
  if (!hud->BattleActor()) return;
  const char* path = bAlly ? "Common/Com_BattleResult_Record_Ally" : "Common/Com_BattleResult_Record_Enemy";
  // As in the battle's log: a daughter by her name, whoever's she is, a hero by hers.
  Assets()
      .GetAsset<KeUISBattleResultActorInfo>(EAssetType::UI, path, parent)
      ->Init(hud->BattleActor()->CharName(), *hud, side.isOwn);
}

// Adds to what is already there without clearing, so the rewards of several calls stand side by
// side.
void KeUIBattleResult::SetReward(const List<Ref<RwdItemProto>>& rewards) {
  for (const auto& reward : rewards) {
    KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count, m_trWinItemRoot,
                              EItemIconOptions::StyleSubInfoRed);
  }
}

void KeUIBattleResult::SetReward(const List<Ref<RwdItemProto>>& rewards, const List<RwdOverrideItem>& guildGains) {
  SetReward(rewards);
  for (const RwdOverrideItem& gain : guildGains) {
    // A gain of 0 or less gets no icon.
    if (gain.count > 0) {
      KeUIUtils::CreateOverrideItemIcon(gain.rwdOverride_type, gain.count, m_trWinItemRoot,
                                        EItemIconOptions::StyleSubInfoRed);
    }
  }
}

// Each entry with experience gets an icon of its own and nothing is summed: deltas of 120 and 80
// make two icons. Entries that are null or carry no experience are skipped.
void KeUIBattleResult::SetRewardExp(const List<Ref<LevelChangeBaseProto>>& changes) {
  for (const auto& change : changes) {
    if (change && change->exp_change) SetRewardExp(change->exp_change->delta);
  }
}

void KeUIBattleResult::SetRewardExp(std::int64_t winExp) {
  const auto icon = Assets().GetAsset<KeUISIconExp>(EAssetType::UI, KeDefine::ITEM_ICON_EXP, m_trWinItemRoot);
  icon->SetCount(winExp);
  icon->SetSubInfoStyle(1);
}

void KeUIBattleResult::SetRewardHonorAndPvpPoint(Changes changes, bool isWin) {
  if (!changes) return;
  // The order of this list is the order of the icons, honour first.
  for (const ItemMatType type : {ItemMatType::HONOR_POINT, ItemMatType::PVP_POINT}) {
    const KeStackableItemDiff points = changes->MaterialChanges.Find(
        [&](const KeStackableItemDiff& diff) { return KeTableManager::Instance().ItemMat()[diff.Id]->Type == type; });
    // Only gains are shown; a delta of 0 or -5 is passed over.
    if (points.Delta <= 0) continue;
    // Unlike the other rewards, these can also be earned by losing, so the outcome chooses the
    // root.
    KeUIUtils::CreateItemIcon(RwdType::Material, points.Id, points.Delta, isWin ? m_trWinItemRoot : m_trLoseItemRoot,
                              EItemIconOptions::StyleSubInfoRed);
  }
}

void KeUIBattleResult::SetBuffIcon(bool win, float ratio) {
  if (!m_goBuff) return;
  // A ratio of exactly 1 changes nothing and stays hidden, as does any ratio after a defeat; a win
  // at 1.5 shows "x 1.5".
  m_goBuff->SetActive(win && ratio > 1);
  // The text is set even when the line above has just hidden the buff, so the search has to
  // include inactive nodes.
  m_goBuff->GetInChildren<Text>(Include::Inactive)->SetText(Format("x {0:F1}", ratio));
}

// The counterpart of OnClosed, which makes the tutorial visible again.
void KeUIBattleResult::CheckTutorial() const {
  if (KeTutorialManager::Instance().IsPlaying()) KeTutorialManager::Instance().SetVisibility(false);
}

void KeUIBattleResult::ClearInfo() {
  for (const Handle<Node> root :
       {m_trWinAllyRoot, m_trLoseAllyRoot, m_trWinEnemyRoot, m_trLoseEnemyRoot, m_trWinItemRoot, m_trLoseItemRoot}) {
    // The lose half's item root is optional, hence the test.
    if (root) Assets().PutAssetChild(root);
  }
  SetActiveIfAny(m_goBuff, false);
}

void KeUIBattleResult::PutAsset() {
  // Rows and icons go back to the asset manager before the window does, so that it isn't put away
  // with them still inside.
  ClearInfo();
  KeUIWindow::PutAsset();
}

void KeUIBattleResult::OnStart() {
  // Tied to the closing itself and not to a button, so the tutorial returns however the window is
  // closed.
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

void KeUIBattleResult::OnSetupView() {
  // A frame is shown only if it holds an icon, so the rewards must already be in place.
  for (const Handle<Node> frame : m_goRewardFrames) frame->SetActive(bool(frame->GetInChildren<KeUIIcon>()));
  KeSoundManager::PlayUI(m_goWin->IsActive() ? "Sound/UI/Victory" : "Sound/UI/Defeat");
}

void KeUIBattleResult::OnClosed() const {
  // Asked again, because the tutorial may have ended meanwhile. Where it was never hidden, as
  // after the defence war, this leaves it visible.
  if (KeTutorialManager::Instance().IsPlaying()) KeTutorialManager::Instance().SetVisibility(true);
}

void KeUIBattleResult::OnBtnUpgrade() { KeUIManager::Instance().OpenPopup(KeDefine::UI_POPUP_UPGRADE, this); }

}  // namespace kest
