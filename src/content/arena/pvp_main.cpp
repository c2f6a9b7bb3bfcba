/*
 * Runs the arena lobby: it loads the player's standing and opponents, shows her party and the
 * reward for her previous rank, and takes her from an opponent's cell into battle.
 * UpdatePvpMatchInfo clears the opponents and MatchInfoAsync fills m_rank and m_listEnemy, which
 * the cells are then drawn from. A cell opens the party setting, whose start callback sends both
 * ranks; if the server says the ranking has moved, the lobby reloads. On success the changes are
 * applied and OpenPvpBattle opens the battle, as it does for revenges from the history. The reward
 * panel's countdown asks for a reload when a period turns.
 */
#include "content/arena/pvp_main.h"

#include <cmath>
#include <optional>

#include "assets/asset_manager.h"
#include "battle/modes/pvp_battle.h"
#include "battle/party/battle_user_info.h"
#include "battle/party/party_slot.h"
#include "battle/unseen_battle.h"
#include "content/arena/pvp_history.h"
#include "content/arena/pvp_party_setting.h"
#include "content/arena/pvp_ranking.h"
#include "content/arena/pvp_ticket_refill.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/toggle.h"
#include "home/lobby/quest.h"
#include "home/rewards/get_reward.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/deck.h"
#include "shop/currency/shop_main.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTitle = 2001444;
constexpr int kTextTickets = 2001428;
constexpr int kTextLevel = 2000522;
constexpr int kTextBattlePoint = 2000472;
constexpr int kTextGuild = 2000523;
constexpr int kTextNoTicket = 2001433;
constexpr int kTextPeriodEndsIn = 2001890;
constexpr int kTextRankingMoved = 2001885;

// These answers mean that the standing on display no longer holds, so the caller reloads it rather
// than go on.
bool IsRankingMoved(KTResult result) {
  return result == KTResult::KTR_PVP_ALREADY_MY_RANK_CHANGE || result == KTResult::KTR_PVP_ALREADY_TARGET_RANK_CHANGE ||
         result == KTResult::KTR_PVP_RANKING_TURN_EXPIRE;
}

// Finds the lobby by class, as the static battle request has no cell to go through; nothing
// happens if the lobby is closed. Passing false also switches tglMyInfo back on.
void RefreshOpenLobby() {
  if (const auto lobby = KeUIManager::Instance().FindByClass<KeUIPvpMain>()) lobby->UpdatePvpMatchInfo(false);
}

}  // namespace

// One opponent: who she is, and the way into a battle against her.
class KeUISPvpEnemyInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Handle<KeUIWindow> owner, int rank, Ref<PvpRankingProto> enemyInfo) {
    m_Owner = owner;
    m_rank = rank;
    m_enemyInfo = std::move(enemyInfo);
    m_txLevel->SetText(GetString(kTextLevel, m_enemyInfo->lv));
    m_txName->SetText(KeUIUtils::PlayerText(m_enemyInfo->user_name));
    m_txRanking->SetText(ToNumberString(m_enemyInfo->rank));
    m_txBattlePoint->SetText(GetString(kTextBattlePoint, ToNumberString(m_enemyInfo->battle_point)));
    // The label is cleared without a guild, or a reused cell would keep the former opponent's.
    const bool hasGuild = !m_enemyInfo->guild_name.empty();
    m_txAcademyName->SetText(hasGuild ? GetString(kTextGuild, KeUIUtils::PlayerText(m_enemyInfo->guild_name)) : "");
    if (m_uiCharIcon) m_uiCharIcon->PutAsset();
    m_uiCharIcon =
        KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconChar);
    if (m_uiCharIcon) {
      m_uiCharIcon->SetIconUser(m_enemyInfo->portrait_id, m_enemyInfo->user_idx, false,
                                Guarded([this] { OnBtnInfo(); }));
    }
  }

  // Dropping the opponent makes the buttons of a returned cell do nothing, since both handlers
  // test m_enemyInfo.
  void PutAsset() override {
    KeAssetUI::PutAsset();
    m_enemyInfo = nullptr;
  }

 private:
  void OnBtnInfo() {
    if (m_enemyInfo) PartyInfoAsync(m_enemyInfo);
  }

  // The opponent comes by value, because m_enemyInfo may be replaced or cleared while the request
  // is under way.
  Task<> PartyInfoAsync(Ref<PvpRankingProto> enemy) {
    const auto [result, res, context] =
        co_await KTApiServer::Instance().Send(m_Owner, PvpPartyInfoReq{.target_user_idx = enemy->user_idx});
    if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
    const auto popup = KeUIManager::Instance().OpenPopup<KeUIBattleUserInfo>(KeDefine::UI_BATTLEUSER_INFO);
    if (!popup) co_return;
    popup->Init(WithoutNulls(res->char_list), res->lv, GetNode(), BATTLE_TYPE::PVP);
    popup->SetUserData(enemy);
  }

  void OnBtnBattleStart() {
    if (!m_enemyInfo) return;
    if (!KeUIUtils::ReqCheckUserPvpTicket()) {
      return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextNoTicket), EMessageBox::Ok);
    }
    OpenPartySettingAsync(m_enemyInfo);
  }

  // The party setting opens even if the lobby has closed meanwhile.
  Task<> OpenPartySettingAsync(Ref<PvpRankingProto> enemy) {
    const auto [result, res, context] =
        co_await KTApiServer::Instance().Send(m_Owner, PvpPartyInfoReq{.target_user_idx = enemy->user_idx});
    if (result != KTResult::KTR_SUCCESS) co_return;
    // Copies for the start callback, which calls a static task and so needs nothing of this cell
    // when the player starts the battle.
    const int rank = m_rank;
    const Handle<KeUIWindow> owner = m_Owner;
    const auto setting = KeUIManager::Instance().OpenBody<KeUIPvpBattlePartySetting>(KeUIPvpBattlePartySetting::kPath);
    setting->InitPvpPraty(WithoutNulls(res->char_list), res->lv,
                          [owner, rank, enemy] { BattleStartAsync(owner, rank, enemy); });
    // The lobby shows the party that the setting saves.
    if (owner) setting->SetCloseAction(owner->RefreshAction());
  }

  // Sends the player's and the opponent's rank as the lobby knew them; an answer that
  // IsRankingMoved accepts ends the attempt before anything is applied.
  static Task<> BattleStartAsync(Handle<KeUIWindow> owner, int rank, Ref<PvpRankingProto> enemy) {
    const auto [result, res, context] = co_await KTApiServer::Instance().Send(
        owner, PvpBattleStartReq{.rank = rank, .target_user_idx = enemy->user_idx, .target_rank = enemy->rank});
    if (IsRankingMoved(result)) co_return RefreshOpenLobby();
    if (result != KTResult::KTR_SUCCESS) co_return;

    // The server has settled the battle by now, so the changes are applied and the battle is kept
    // before the window check; a lobby closed during the request skips just the opening.
    const auto changes = KeUserDataChangeset::New(res->change_list)
                             ->Add(res->guild_change_list)
                             ->Add(res->guild_member_change_list)
                             ->Apply();
    KeUnseenBattle::Keep(res->battle_start_proto, changes);
    if (!context.IsValid()) co_return;
    const auto lobby = owner.As<KeUIPvpMain>();
    OpenPvpBattle(owner, res, changes, enemy, lobby ? lobby->MatchAction() : nullptr);
  }

  Handle<Node> m_trIconChar;
  Handle<KeUISIconUser> m_uiCharIcon;
  Handle<Text> m_txLevel;
  Handle<Text> m_txName;
  Handle<Text> m_txRanking;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txAcademyName;
  Ref<PvpRankingProto> m_enemyInfo;
  Handle<KeUIWindow> m_Owner;
  int m_rank = 0;
};

KEST_REGISTER(KeUISPvpEnemyInfo, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_txLevel, m_txName, m_txRanking, m_txBattlePoint, m_txAcademyName);
  KEST_HANDLERS(OnBtnBattleStart, OnBtnInfo);
}

// Opens the battle window and hands it its data in order: names, battle, result, opponent, end
// action. res and enemy must not be null, and enemy's name is read before enemy is moved on. If
// the window doesn't open, onEnd is dropped without being run.
void OpenPvpBattle(Handle<KeUIWindow> parent, Ref<PvpBattleStartRes> res, Ref<KeUserDataChangeset> changes,
                   Ref<PvpRankingProto> enemy, std::function<void()> onEnd) {
  const auto battle =
      KeUIManager::Instance().Open<KeUIPvpBattle>(KeUIPvpBattle::kPath, EUIOpenType::BattleLayer2, parent);
  if (!battle) return;
  battle->InitPvpInfo(KeDataManager::Instance().User->Name.Value(), enemy->user_name, false, 0, false);
  battle->m_BattleManager->InitBattle(res->battle_start_proto);
  battle->SetPvpBattleResult(res->pvp_result_proto, std::move(changes));
  battle->SetEnemyInfo(std::move(enemy));
  battle->SetOnEnd(std::move(onEnd));
}

KEST_REGISTER(KeUISPvpMyInfo, KeAssetUI) {
  KEST_FIELDS(m_txRanking, m_txBattlePoint, m_txRewardTime, trAllyLayout, trRewardLayout, tglMyInfo, btnReward,
              capNoReward);
  KEST_HANDLERS(OnBtnReward);
}

// MatchInfoAsync calls this after each good answer. keepState leaves tglMyInfo as the player set
// it, for a reload by button or at a period's turn; otherwise it is switched on.
void KeUISPvpMyInfo::Init(Handle<KeUIWindow> owner, int rank, int prevRank, bool prevReward, bool keepState) {
  m_Owner = owner;
  m_txRanking->SetText(ToNumberString(rank));
  ShowReward(prevRank, prevReward);
  // The slots are made once and reused, so later calls don't add another row.
  if (allySlots.empty()) {
    for (int i = 0; i < kPartySlots; ++i) {
      allySlots.push_back(KeAssetManager::Instance().GetAsset<KeUISBattlePartyInfo>(
          EAssetType::UI, KeDefine::ICON_PARTY_SETTING_ALLY, trAllyLayout));
    }
  }
  UpdatePartySlot();
  if (!keepState) tglMyInfo->SetIsOn(true);
}

void KeUISPvpMyInfo::ShowReward(int prevRank, bool prevReward) {
  const auto& tables = KeTableManager::Instance();
  // Both ends of a band belong to it: one from 11 to 20 takes in rank 11 and rank 20. A rank
  // outside the table's bands shows capNoReward and hides the button.
  const auto band =
      tables.PvpRank().Find([&](const auto& row) { return row->RankStart <= prevRank && prevRank <= row->RankEnd; });
  capNoReward->SetActive(!band);
  btnReward->GetNode()->SetActive(band != nullptr);
  if (!band) return;

  // The icons of the former call go first, or the rewards would pile up at each reload.
  KeAssetManager::Instance().PutAssetChild(trRewardLayout);
  if (const auto fix = tables.RewardFix()[band->RwdRank]) {
    for (const int elementId : fix->Rwd) {
      const auto element = tables.RewardElement()[elementId];
      if (!element) continue;
      const auto icon = KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMax, trRewardLayout,
                                                  EItemIconOptions::StyleSubInfoGray);
      KeUIUtils::SetIconActiveOptions(icon, element->Type, EIconActiveOptions::None);
    }
  }
  // prevReward means already collected: the button stays visible but can't be pressed.
  btnReward->SetInteractable(!prevReward);
}

// Draws from local data, without a request, so the lobby can call it after a party change. Before
// the first Init there are no slots yet and the total is just 0.
void KeUISPvpMyInfo::UpdatePartySlot() {
  const auto& data = KeDataManager::Instance();
  const List<int> party = data.Party->Get(PartyType::PARTY_PVP);
  const int level = data.User->Lv.Value();
  std::int64_t total = 0;
  for (int i = 0; i < allySlots.Count(); ++i) {
    // A party may be shorter than the row of slots: with 3 members, index 3 onwards gets id 0 and
    // no character.
    const int charId = i < party.Count() ? party[i] : 0;
    const auto character = charId > 0 ? data.GetCharById(charId) : nullptr;
    if (character && character->Parameters) total += character->Parameters->battle_point;
    // The first slot has no level condition. Where 12 is needed, level 11 shows a lock with 12 and
    // level 12 opens the slot.
    const int needed = i == 0 ? 0 : KeDataRules::ReqLvPartySet(i);
    if (level < needed) {
      allySlots[i]->SetLock(needed);
      continue;
    }
    allySlots[i]->SetAllyChar(character, {}, ECharacterOrderBy::BattlePoint, i, false, false);
  }
  m_txBattlePoint->SetText(ToNumberString(total));
}

void KeUISPvpMyInfo::OnEnable() { StartRoutine(CountDown()); }

// Reward periods run back to back from the arena's base time.
Routine KeUISPvpMyInfo::CountDown() {
  const std::int64_t period = std::int64_t{KeTableManager::Instance().GameConstant()->PvpPeriodTurnMinute} * 60;
  // A zero period would break the remainder and the division below, so the label is emptied and
  // the routine ends.
  if (period <= 0) {
    m_txRewardTime->SetText("");
    co_return;
  }
  std::optional<std::int64_t> shownPeriod;
  while (true) {
    const double elapsed = (KeTime::NowOnBaseTimeZone() - KeDataManager::Instance().PvpBaseAt).TotalSeconds();
    // With a period of 3600 seconds and 9000 elapsed, 1800 seconds of the current one have gone,
    // 1800 remain, and periodNow is 2. At a turn the label starts from the full period, not from
    // 0.
    const auto into = static_cast<std::int64_t>(std::fmod(elapsed, static_cast<double>(period)));
    const TimeSpan remaining = TimeSpan::FromSeconds(static_cast<double>(period - into));
    m_txRewardTime->SetText(GetString(kTextPeriodEndsIn, KeUIUtils::ConvertRemainDateTime(remaining)));
    // As a period turns on the open arena, its reward and the new standings are asked for at once.
    const auto periodNow = static_cast<std::int64_t>(std::floor(elapsed / static_cast<double>(period)));
    // The first pass has nothing to compare with, so enabling the panel doesn't cause a second
    // load by itself.
    if (shownPeriod && *shownPeriod != periodNow) {
      if (const auto arena = GetNode()->GetInParents<KeUIPvpMain>(KeUIPvpMain::PartKey())) {
        arena->UpdatePvpMatchInfo(/*isButton=*/true);
      }
    }
    shownPeriod = periodNow;
    co_await Delay(1);
  }
}

void KeUISPvpMyInfo::OnBtnReward() { RewardCollectAsync(); }

Task<> KeUISPvpMyInfo::RewardCollectAsync() {
  const Handle<Button> button = btnReward;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(m_Owner, PvpRewardCollectReq{});
  if (result == KTResult::KTR_PVP_ALREADY_MY_RANK_CHANGE || result == KTResult::KTR_PVP_RANKING_TURN_EXPIRE) {
    KeUIUtils::DrawLineMsg(GetString(kTextRankingMoved));
    co_return RefreshOpenLobby();
  }
  if (result != KTResult::KTR_SUCCESS) co_return;

  // Applied ahead of the window check, so the collected items reach the local data even if the
  // window is gone.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (!context.IsValid()) co_return;
  KeUIManager::Instance()
      .OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST)
      ->Init(changes->GenerateRwdItems(true), EIconActiveOptions::None);
  // Disabled here because no reload follows a successful collection.
  if (button) button->SetInteractable(false);
}

KEST_REGISTER(KeUIPvpMain, KeUIWindow) {
  KEST_FIELDS(m_goPvpMainRoot, m_goPvpRankingRoot, m_uiMyInfo, m_uiRanking, m_txPvpTicket, m_scvEnemy, scvEnemyEffect,
              m_tgPvp, m_tgRank, m_txTitle);
  KEST_HANDLERS(OnBtnTabPvp, OnBtnTabRanking, OnBtnTabPvpPointShop, OnBtnMatchRefresh, OnBtnPvpTiketRefill,
                OnBtnPvpRangkingRwd, OnBtnPvpRecord);
}

void KeUIPvpMain::OnStart() {
  Options = EUIWindowOption::ExclusiveInLayer;
  // The hub's arena mark follows the tickets.
  KeUIQuest::UpdateOnClose(*this);
}

void KeUIPvpMain::OnSetupView() {
  // Setting a toggle that is already on brings no change for its handler to answer, so in that
  // case the handler is called directly.
  if (m_tgPvp->IsOn()) {
    OnBtnTabPvp();
  } else {
    m_tgPvp->SetIsOn(true);
  }
  UpdatePvpMatchInfo(false);
  SubscribeUntilUnload(KeDataManager::Instance().User->PvpTicket, [this](int count) {
    m_txPvpTicket->SetText(GetString(kTextTickets) + " " + ToNumberString(count));
  });
}

// Redraws the party and its battle point from local data; a new standing or new opponents need
// UpdatePvpMatchInfo.
void KeUIPvpMain::Refresh() { m_uiMyInfo->UpdatePartySlot(); }

// Run at the end of a battle, from here or from the history, to show the new standing. A lobby
// closed by then is left alone.
std::function<void()> KeUIPvpMain::MatchAction() {
  return Guarded([this] {
    if (IsOpened()) UpdatePvpMatchInfo(false);
  });
}

// The list is emptied at once, so no old opponent can be pressed during the request; if it fails,
// the list stays empty.
void KeUIPvpMain::UpdatePvpMatchInfo(bool isButton) {
  m_scvEnemy->ClearCells();
  MatchInfoAsync(isButton);
}

Task<> KeUIPvpMain::MatchInfoAsync(bool isButton) {
  auto& data = KeDataManager::Instance();
  const List<int> stored = data.Party->Get(PartyType::PARTY_PVP);
  if (stored.empty()) {
    // Nobody can attack without a party: her strongest are the first one.
    const auto party = Share(PartyProto{.party_type = PartyType::PARTY_PVP,
                                        .char_id_list = StrongestParty(data.MainChar->CharId, data.SubChars)});
    const auto [saved, savedRes, savedContext] =
        co_await KTApiServer::Instance().Send(this, PartyUpdateReq{.party_info = party});
    if (saved != KTResult::KTR_SUCCESS) co_return;
    // Stored after the server has accepted it; stored earlier, a failed save would leave a local
    // party that the next load takes as settled.
    data.Party->Update(party);
  }

  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, PvpInfoReq{});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  // Rank and list are set before SetItems, whose callback reads both through OnUpdateEnemy.
  m_rank = res->rank;
  m_listEnemy = WithoutNulls(res->target_list);
  m_scvEnemy->SetItems(m_listEnemy.Count(), [this](int index, Handle<Node> cell) { OnUpdateEnemy(index, cell); });
  if (scvEnemyEffect) scvEnemyEffect->Play();
  m_uiMyInfo->Init(this, res->rank, res->prev_rank, res->prev_reward, isButton);
}

void KeUIPvpMain::OnUpdateEnemy(int index, Handle<Node> cell) {
  if (const auto enemy = cell->Get<KeUISPvpEnemyInfo>()) enemy->Init(this, m_rank, m_listEnemy[index]);
}

void KeUIPvpMain::OnBtnTabPvp() {
  // Does nothing while its toggle is off, so a call for the tab being left can't bring it back
  // over the other.
  if (!m_tgPvp->IsOn()) return;
  m_txTitle->SetText(GetString(kTextTitle));
  m_goPvpMainRoot->SetActive(true);
  m_goPvpRankingRoot->SetActive(false);
}

void KeUIPvpMain::OnBtnTabRanking() {
  if (!m_tgRank->IsOn()) return;
  m_txTitle->SetText(GetString(kTextTitle));
  m_goPvpMainRoot->SetActive(false);
  m_goPvpRankingRoot->SetActive(true);
  m_uiRanking->Init();
}

// Refreshes the tab that is on; for the arena tab, true keeps tglMyInfo as the player left it.
void KeUIPvpMain::OnBtnMatchRefresh() {
  if (m_tgPvp->IsOn()) return UpdatePvpMatchInfo(true);
  m_uiRanking->RefreshRanking();
}

void KeUIPvpMain::OnBtnTabPvpPointShop() {
  if (!KeUIUtils::RequireScreen(KeDefine::UI_SHOP_MAIN)) return;
  if (const auto shop = KeUIManager::Instance().OpenBody<KeUIShopMain>(KeDefine::UI_SHOP_MAIN)) {
    shop->Init(EShopType::PVP, 0);
  }
}

void KeUIPvpMain::OnBtnPvpTiketRefill() { KeUIPvpTicketRefill::Show(this); }

void KeUIPvpMain::OnBtnPvpRangkingRwd() {
  KeUIManager::Instance().OpenPopup<KeUISPvpRankingReward>(KeUISPvpRankingReward::kPath, this)->Init(m_rank);
}

void KeUIPvpMain::OnBtnPvpRecord() {
  const auto history = KeUIManager::Instance().OpenPopup<KeUIPvpHistory>(KeUIPvpHistory::kPath, this);
  // A revenge started from the history then reloads this lobby at its end.
  if (history) history->SetMatchAction(MatchAction());
}

}  // namespace kest
