/*
 * Shows five raid slots whose raids change with the clock, and the details of the chosen one.
 * CalculateRaidID sorts the table rows by slot and starts a routine that works out once a second
 * which raid each slot is on. ShowSlot repaints a slot when that order has changed, and the detail
 * cell too if the slot is the chosen one. The slot orders and the seconds left are shared state:
 * the tick writes them, and the button handlers read them to learn which raid to open and for how
 * long.
 */
#include "content/party_raid/party_raid_main.h"

#include "assets/asset_manager.h"
#include "content/hunt/boss_ticket_refill.h"
#include "content/party_raid/party_raid_preview_reward.h"
#include "content/party_raid/party_raid_setting.h"
#include "content/party_raid/raid_turns.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/lobby/quest.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "missions/countdown.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/text.h"
#include "title/time_reward_event.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextTurnsIn = 2003130;
constexpr int kTextNeedPower = 2000570;
constexpr int kTextTickets = 2000573;
constexpr int kTextTriesOfMax = 2000132;
constexpr int kTextRefillIn = 2001888;
constexpr int kTextPieceInfo = 2003670;
constexpr int kTextBuffInfo = 2003890;
constexpr int kSecondsPerMinute = 60;

// Can come back null, so callers test the result before using it.
Ref<KeTableCharShowData> BossShow(const KeTablePartyRaidData& raid) { return Data().GetSubCharShow(raid.BossChar); }

}  // namespace

KEST_REGISTER(KeUISBtnPartyRaid, Component) {
  KEST_FIELDS(m_trBossSD, m_goHighLight, m_goRaidIcon, m_txName);
  KEST_OPTIONAL_FIELDS(m_trNotiSign);
}

// An unknown id leaves the name and figure as they were, though the stored row is then null.
void KeUISBtnPartyRaid::SetBtnPartyRaid(int iId) {
  m_TablePartyRaid = Tables().PartyRaid()[iId];
  if (!m_TablePartyRaid) return;
  m_txName->SetText(GetString(m_TablePartyRaid->Name));
  LoadSD();
}

void KeUISBtnPartyRaid::LoadSD() {
  auto& assets = KeAssetManager::Instance();
  // The old figure goes back to the asset manager before the next is fetched. Clearing the handle
  // right after matters when the new boss has no figure: the method returns early, and the next
  // call would otherwise put the same figure back twice.
  if (m_goLoadBossSD) assets.PutBack(EAssetType::SDCharacter, m_goLoadBossSD);
  m_goLoadBossSD = nullptr;
  const auto show = BossShow(*m_TablePartyRaid);
  if (!show || show->SdChar.empty()) return;
  m_goLoadBossSD = assets.GetAsset(EAssetType::SDCharacter, show->SdChar, m_trBossSD);
  if (m_goLoadBossSD) m_goLoadBossSD->SetScale({1, 1});
}

void KeUISBtnPartyRaid::ActiveSelect(bool isShow) {
  m_goHighLight->SetActive(isShow);
  m_goRaidIcon->SetActive(isShow);
}

// The sign is an optional field, so a button may lack it.
void KeUISBtnPartyRaid::ActiveNotiStateId(bool active) { SetActiveIfAny(m_trNotiSign, active); }

KEST_REGISTER(KeUISPartyRaidCell, KeAssetUI) {
  KEST_FIELDS(m_trBg, m_imgBoss, m_imgPiece, m_txName, m_txBattlePoint, m_goDiff, m_goLock);
  KEST_HANDLERS(OnBtnPartyRaidReward, OnBtnPieceInfo);
}

void KeUISPartyRaidCell::SetPartyRaidCell(int iPartyRaidId) {
  m_TablePartyRaid = Tables().PartyRaid()[iPartyRaidId];
  if (!m_TablePartyRaid) return;
  const auto& raid = *m_TablePartyRaid;
  KeUIUtils::SetImage(raid.SLotBg, m_trBg->Get<Image>());
  if (const auto show = BossShow(raid)) KeUIUtils::SetImage(show->IllustPartyRaid, m_imgBoss);
  // Two steps lead to the picture: RwdPiece names a reward element, and that row's Par is the id
  // of the character piece.
  if (const auto piece = Tables().RewardElement()[raid.RwdPiece]) {
    KeUIUtils::SetTableItemImage(RwdType::CharPiece, piece->Par, m_imgPiece);
  }
  m_txName->SetText(GetString(raid.Name));
  m_txBattlePoint->SetText(GetString(kTextNeedPower, ToNumberString(raid.NeedAtt)));
  // Lights the first Difficulty marks: at difficulty 3 the indices 0, 1 and 2 are on and the rest
  // off. The marks are set either way, because the same cell shows one raid after another.
  for (int i = 0; i < m_goDiff.Count(); ++i) m_goDiff[i]->SetActive(i <= raid.Difficulty - 1);
  m_goLock->SetActive(false);
}

void KeUISPartyRaidCell::OnBtnPartyRaidReward() {
  // The row is null until a raid has been set, and again after an unknown id.
  if (!m_TablePartyRaid) return;
  KeUIManager::Instance()
      .OpenPopup<KeUIPartyRaidPreviewReward>(KeUIPartyRaidPreviewReward::kPath)
      ->Init(m_TablePartyRaid->RwdParty, KeUIPartyRaidPreviewReward::REWARD_PREVIEW::PARTY_RAID);
}

void KeUISPartyRaidCell::OnBtnPieceInfo() { OpenItemTooltip("", GetString(kTextPieceInfo), m_imgPiece->GetNode()); }

KEST_REGISTER(KeUIPartyRaidMain, KeUIWindow) {
  KEST_FIELDS(m_ListBtnPartyRaid, m_goCellRoot, m_txRemainTimeSlot1, m_txRemainTimeOther, m_txRefreshTimer,
              m_txChallengeCount, m_trBuffIcon);
  KEST_HANDLERS(OnBtnPartyRaidIcon, OnBtnStartPartyRaid, OnClickAddRaidTicket, OnBtnShowTimeBuffToolTip);
}

void KeUIPartyRaidMain::OnStart() {
  // Read once: the badge keeps what it showed when the screen was first made.
  const auto [isRunning, ratio] = TimeRewardEventIconController::IsEventTime(TimeRewardEventType::PartyRaid);
  m_buffRatio = ratio;
  m_trBuffIcon->SetActive(isRunning);
  if (isRunning) m_trBuffIcon->GetInChildren<Text>()->SetText("x" + FormatArg(ratio).ToString());
  OnCloseAsObservable().Subscribe(this, [this] { StopAllRoutines(); });
  KeUIQuest::UpdateOnClose(*this);
}

void KeUIPartyRaidMain::OnEnable() {
  KeUIWindow::OnEnable();
  // Closing the window stops its routines, this countdown among them, so it is started anew at
  // each enabling.
  StartRoutine(CountDownToRefill(m_txRefreshTimer, kTextRefillIn, TokenType::PartyRaid));
}

void KeUIPartyRaidMain::OnSetupView() {
  m_iSelectIndex = 0;
  for (const Handle<Node> child : m_goCellRoot->Children()) child->DestroyNow();
  // ShowSlot skips a slot whose order has not changed. Without this reset, the cell created just
  // below would stay blank until the chosen slot's next turn, since the old order would still
  // match.
  m_iSlotOrder.fill(0);
  m_uiPartyRaidCell = KeAssetManager::Instance().GetAsset<KeUISPartyRaidCell>(
      EAssetType::UI, KeDefine::UI_PARTYRAID_CELL, m_goCellRoot);
  SubscribeUntilUnload(Data().User->PartyRaidTicket, [this](int count) {
    m_txChallengeCount->SetText(GetString(
        kTextTickets,
        GetString(kTextTriesOfMax, ToNumberString(count), KeUIUtils::DailyTicketsOfHerVip(TokenType::PartyRaid))));
  });
  Refresh();
}

void KeUIPartyRaidMain::Refresh() {
  CalculateRaidID();
  InitBtn();
}

// Groups the raids by slot and restarts the clock routine. The table counts slots from 1 and the
// screen from 0, so SlotId 3 lands at index 2. A raid asked for through SetRaidID moves the choice
// to its slot; if no slot holds it, the choice stays.
void KeUIPartyRaidMain::CalculateRaidID() {
  m_SlotMap.clear();
  for (int index = 0; index < kSlots; ++index) {
    auto rows = Tables().PartyRaid().FindAll([index](const auto& row) { return row->SlotId == index + 1; });
    if (m_iForceSelectRaidID != 0 && rows.Find([this](const auto& row) { return row->Id == m_iForceSelectRaidID; })) {
      m_iSelectIndex = index;
    }
    m_SlotMap[index] = std::move(rows);
  }
  // Used up here, so that a later refresh keeps the slot the player has chosen since.
  m_iForceSelectRaidID = 0;
  // The earlier routine has to stop first, or each refresh would leave one more ticking beside the
  // new one.
  slotTimer.Stop();
  slotTimer = StartRoutine(CheckRemainTime());
}

// Elapsed time is taken from the clock at each pass instead of being added up, so late wake-ups do
// not pile up into an error. The base time is read once per routine; a refresh reads it again.
Routine KeUIPartyRaidMain::CheckRemainTime() {
  const DateTime base = Data().PartyRaidBaseAt;
  while (true) {
    const double elapsed = (KeTime::NowOnBaseTimeZone() - base).TotalSeconds();
    UpdateFirstSlot(elapsed);
    UpdateOtherSlot(elapsed);
    co_await Delay(1);
  }
}

void KeUIPartyRaidMain::UpdateFirstSlot(double elapsed) {
  // The table gives minutes and the turn is reckoned in seconds: 30 minutes make a period of 1800.
  const int period = Tables().GameConstant()->PartyRaidFirstSlotTurnMinute * kSecondsPerMinute;
  const RaidTurn turn = RaidTurnAt(elapsed, period, m_SlotMap[0].Count());
  m_tFirstSlotTime = turn.secondsLeft;
  m_txRemainTimeSlot1->SetText(
      GetString(kTextTurnsIn, KeUIUtils::ConvertRemainDateTime(TimeSpan::FromSeconds(m_tFirstSlotTime))));
  ShowSlot(0, turn.order);
}

// Slots 1 to 4 share one period and one label. The loop overwrites m_tOtherSlotTime each time, so
// the label and the start button use the last slot's value.
void KeUIPartyRaidMain::UpdateOtherSlot(double elapsed) {
  const int period = Tables().GameConstant()->PartyRaidSlotTurnMinute * kSecondsPerMinute;
  for (int index = 1; index < kSlots; ++index) {
    const RaidTurn turn = RaidTurnAt(elapsed, period, m_SlotMap[index].Count());
    m_tOtherSlotTime = turn.secondsLeft;
    ShowSlot(index, turn.order);
  }
  m_txRemainTimeOther->SetText(
      GetString(kTextTurnsIn, KeUIUtils::ConvertRemainDateTime(TimeSpan::FromSeconds(m_tOtherSlotTime))));
}

void KeUIPartyRaidMain::ShowSlot(int index, int order) {
  if (order == m_iSlotOrder[index]) return;
  // Stored before the row is looked up, so an order without a raid is tried once and not again
  // every second.
  m_iSlotOrder[index] = order;
  const auto row = m_SlotMap[index].Find([order](const auto& raid) { return raid->Order == order; });
  if (!row || !m_ListBtnPartyRaid.HasIndex(index)) return;
  m_ListBtnPartyRaid[index]->SetBtnPartyRaid(row->Id);
  if (index == m_iSelectIndex && m_uiPartyRaidCell) m_uiPartyRaidCell->SetPartyRaidCell(row->Id);
}

// Gives 0 when the slots have not been sorted yet or the current order has no raid.
int KeUIPartyRaidMain::GetCurrentRaidID() const {
  const auto slot = m_SlotMap.find(m_iSelectIndex);
  if (slot == m_SlotMap.end()) return 0;
  const int order = m_iSlotOrder[m_iSelectIndex];
  const auto row = slot->second.Find([order](const auto& raid) { return raid->Order == order; });
  return row ? row->Id : 0;
}

void KeUIPartyRaidMain::InitBtn() {
  for (int i = 0; i < m_ListBtnPartyRaid.Count(); ++i) {
    m_ListBtnPartyRaid[i]->ActiveNotiStateId(false);
    m_ListBtnPartyRaid[i]->ActiveSelect(i == m_iSelectIndex);
  }
}

void KeUIPartyRaidMain::OnBtnPartyRaidIcon(int index) {
  // A press on the slot already chosen starts the raid; a press on another one just selects it.
  if (index == m_iSelectIndex) return OnBtnStartPartyRaid();
  if (index < 0 || index >= kSlots) return;
  // Set before the cell is filled, because GetCurrentRaidID reads this index.
  m_iSelectIndex = index;
  if (m_uiPartyRaidCell) m_uiPartyRaidCell->SetPartyRaidCell(GetCurrentRaidID());
  InitBtn();
}

void KeUIPartyRaidMain::OnBtnStartPartyRaid() {
  if (!KeUIUtils::ReqCheckUserPartyRaidTicket()) return OnClickAddRaidTicket();
  const auto raid = Tables().PartyRaid()[GetCurrentRaidID()];
  if (!raid) return;
  // These seconds date from the last tick, so they can be about a second old. The first slot has a
  // period of its own, hence the two values.
  const int secondsLeft = m_iSelectIndex == 0 ? m_tFirstSlotTime : m_tOtherSlotTime;
  KeUIManager::Instance()
      .OpenBody<KeUIPartyRaidSetting>(KeUIPartyRaidSetting::kPath, this)
      ->InitPartyRaid(raid, TimeSpan::FromSeconds(secondsLeft), RefreshAction());
}

void KeUIPartyRaidMain::OnBtnShowTimeBuffToolTip() {
  const auto children = m_trBuffIcon->Children();
  OpenItemTooltip("", GetString(kTextBuffInfo, m_buffRatio, m_buffRatio),
                  children.Count() > 1 ? children[1] : m_trBuffIcon);
}

void KeUIPartyRaidMain::OnClickAddRaidTicket() {
  // Takes the first item of the ticket type; without one no popup opens.
  const auto item =
      Tables().ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::PARTY_RAID_TICKET; });
  if (!item) return;
  KeUIManager::Instance()
      .OpenPopup<KeUISHuntBossTicketRefill>(KeDefine::UI_PARTYRAID_TICKET_REFILL, this)
      ->Init(item, true);
}

}  // namespace kest
