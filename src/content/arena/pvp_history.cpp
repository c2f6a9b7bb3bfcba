/*
 * Turns the player's arena records into a list of cells, each able to replay its battle or, after
 * a lost defence, start a revenge. RecordsAsync fetches the records, empties the root and gives
 * each one to a cell with the window as owner. The cell works out side, outcome and ranks through
 * PvpRecordView. Its two requests are static and take owner and record by value, so they don't
 * read the cell after an await. A revenge applies the server's changes first and goes on to
 * OpenPvpBattle if the window is still there.
 */
#include "content/arena/pvp_history.h"

#include <algorithm>
#include <cstdint>

#include "assets/asset_manager.h"
#include "battle/battle_manager.h"
#include "battle/modes/pvp_battle.h"
#include "battle/unseen_battle.h"
#include "content/arena/pvp_main.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/core/battle.h"
#include "tables/client/text.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kCellPath[] = "Pvp/BattleHistory_Cell";
constexpr int kTextDate = 2001319;
constexpr int kTextDateOfAYear = 9033051;
constexpr int kTextRivalLevel = 2000522;
constexpr int kTextAttackWon = 2003092;
constexpr int kTextAttackLost = 2003093;
constexpr int kTextDefenseWon = 2001639;
constexpr int kTextDefenseLost = 2001640;
constexpr int kTextConfirmTitle = 2000094;
constexpr int kTextRevenge = 2003094;
constexpr int kTextNoTicket = 2001433;
constexpr int kTextReplayGone = 9033050;
// Replays are kept for this many whole days.
constexpr int kReplayDays = 5;

bool IsLoss(BattleResult result) { return result == BattleResult::LOSE || result == BattleResult::TURN_OVER_LOSE; }

}  // namespace

// How one arena battle went for the player, and the ranks before and after it.
struct PvpRecordView {
  // battle_result is told from the attacker's side, so a defender won when IsLoss holds. Someone
  // on neither side keeps the defaults: not won, and both ranks 0.
  explicit PvpRecordView(const PvpBattleRecordProto& record) {
    const std::int64_t me = KeDataManager::Instance().User->UserIdx;
    attacked = record.attack_user_idx == me;
    defended = record.defense_user_idx == me;
    won = (attacked && record.battle_result == BattleResult::WIN) || (defended && IsLoss(record.battle_result));
    if (attacked) {
      before = record.attack_rank;
      // A winning attacker takes the better, lower rank of the two: from 50 against 30 she moves
      // to 30, from 20 against 30 she stays at 20. Without a win her rank does not change.
      after = record.battle_result == BattleResult::WIN ? std::min(record.attack_rank, record.defense_rank)
                                                        : record.attack_rank;
    } else if (defended) {
      before = record.defense_rank;
      // The mirror of the attacker's case: beaten at 30 from rank 50, the defender drops to 50;
      // beaten from rank 20, she stays at 30.
      after = IsLoss(record.battle_result) ? record.defense_rank : std::max(record.attack_rank, record.defense_rank);
    }
  }

  bool attacked = false;
  bool defended = false;
  bool won = false;
  int before = 0;
  int after = 0;
};

// One record: the other player, the outcome, and the replay and revenge buttons.
class KeUISPvpHistoryInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Handle<KeUIWindow> owner, Ref<PvpBattleRecordProto> record) {
    m_Owner = owner;
    m_PvpInfo = std::move(record);
    const PvpRecordView view(*m_PvpInfo);
    // The former icon goes back before another is fetched, or a second Init would leave two under
    // m_trIconChar.
    if (m_uiCharIcon) m_uiCharIcon->PutAsset();
    m_uiCharIcon =
        KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconChar);
    if (m_uiCharIcon) m_uiCharIcon->SetIconUser(m_PvpInfo->target_user_portrait_id, 0, true);
    m_goWin->SetActive(view.won);
    m_goLose->SetActive(!view.won);
    // WIN here is the attacker's, so the button shows on a defence that the player lost.
    m_goRevengeBtn->SetActive(view.defended && m_PvpInfo->battle_result == BattleResult::WIN);

    m_iBattleDateTime = m_PvpInfo->start_time;
    const DateTime when = KeTime::ConvertToLocalTime(static_cast<double>(m_iBattleDateTime), true);
    const auto twoDigits = [](int n) { return ToNumberString(n, "00"); };
    // A record of another year says which, as the list may reach back more than one.
    const bool isThisYear = when.Year() == KeTime::NowOnBaseTimeZone().Year();
    // The texts order their arguments differently: in the second the year comes third and pushes
    // hour and minute to fourth and fifth. 7 March, 9:05 fills the first one with 03, 07, 09 and
    // 05.
    m_txDateTime->SetText(isThisYear ? GetString(kTextDate, twoDigits(when.Month()), twoDigits(when.Day()),
                                                 twoDigits(when.Hour()), twoDigits(when.Minute()))
                                     : GetString(kTextDateOfAYear, twoDigits(when.Month()), twoDigits(when.Day()),
                                                 when.Year(), twoDigits(when.Hour()), twoDigits(when.Minute())));
    m_txLv->SetText(GetString(kTextRivalLevel, m_PvpInfo->target_user_lv));
    m_txName->SetText(KeUIUtils::PlayerText(m_PvpInfo->target_user_name));
    // Both outcomes' labels and ranks are filled whatever happened; view.won switches m_goWin and
    // m_goLose alone.
    m_txWin->SetText(GetString(view.attacked ? kTextAttackWon : kTextDefenseWon));
    m_txLose->SetText(GetString(view.attacked ? kTextAttackLost : kTextDefenseLost));
    for (const Handle<Text> before : {m_txBeforeRank_Win, m_txBeforeRank_Lose})
      before->SetText(ToNumberString(view.before));
    for (const Handle<Text> after : {m_txAfterRank_Win, m_txAfterRank_Lose}) after->SetText(ToNumberString(view.after));
  }

 private:
  void OnBtnRevenge() {
    if (!m_PvpInfo) return;
    if (!KeUIUtils::ReqCheckUserPvpTicket()) {
      return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextNoTicket), EMessageBox::Ok);
    }
    // Copies for the callback, which runs when the message box is answered and so must not depend
    // on this cell still holding the same record.
    const auto record = m_PvpInfo;
    const Handle<KeUIWindow> owner = m_Owner;
    KeUIUtils::DrawMessageBox(GetString(kTextConfirmTitle),
                              GetString(kTextRevenge, KeUIUtils::PlayerText(record->target_user_name)),
                              EMessageBox::Ok_Cancel, [owner, record] { RevengeAsync(owner, record); });
  }

  // The party stored on the server fights; there is none to set.
  static Task<> RevengeAsync(Handle<KeUIWindow> owner, Ref<PvpBattleRecordProto> record) {
    // The opponent is the record's attacker, since the button is shown for defences. Both ranks go
    // out as 0, unlike a battle from the lobby, which sends real ones.
    const auto [result, res, context] = co_await KTApiServer::Instance().Send(
        owner, PvpBattleStartReq{.rank = 0, .target_user_idx = record->attack_user_idx, .target_rank = 0});
    if (result == KTResult::KTR_PVP_ALREADY_MY_RANK_CHANGE || result == KTResult::KTR_PVP_ALREADY_TARGET_RANK_CHANGE ||
        result == KTResult::KTR_PVP_RANKING_TURN_EXPIRE) {
      // The standing on display is out of date: nothing is applied or opened, and the list is
      // fetched again if the window is still there.
      if (context.IsValid()) owner->Refresh();
      co_return;
    }
    if (result != KTResult::KTR_SUCCESS) co_return;

    // Applied before the window check, because the server has already settled these changes and
    // the local data must take them even if the window closed during the request.
    const auto changes = KeUserDataChangeset::New(res->change_list)
                             ->Add(res->guild_change_list)
                             ->Add(res->guild_member_change_list)
                             ->Apply();
    // Also ahead of the window check, so the battle is handed over even when it won't be opened
    // below.
    KeUnseenBattle::Keep(res->battle_start_proto, changes);
    if (!context.IsValid()) co_return;
    std::int64_t battlePoint = 0;
    if (res->battle_start_proto) {
      for (const auto& enemy : WithoutNulls(res->battle_start_proto->enemy_list)) battlePoint += enemy->battle_point;
    }
    // If the owner isn't a history window, the battle gets no action to run at its end.
    const auto history = owner.As<KeUIPvpHistory>();
    OpenPvpBattle(owner, res, changes,
                  Share(PvpRankingProto{.user_idx = record->attack_user_idx,
                                        .user_name = record->target_user_name,
                                        .portrait_id = record->target_user_portrait_id,
                                        .lv = record->target_user_lv,
                                        .battle_point = battlePoint}),
                  history ? history->MatchAction() : nullptr);
  }

  void OnBtnReplay() {
    if (!m_PvpInfo) return;
    const DateTime fought = KeTime::ConvertToLocalTime(static_cast<double>(m_iBattleDateTime));
    // Whole days are compared: a difference of 5 days and 23 hours counts as 5 and still passes, 6
    // days does not.
    if ((KeTime::NowOnServerTimeZone() - fought).Days() > kReplayDays) {
      return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextReplayGone), EMessageBox::Ok);
    }
    ReplayAsync(m_Owner, m_PvpInfo);
  }

  static Task<> ReplayAsync(Handle<KeUIWindow> owner, Ref<PvpBattleRecordProto> record) {
    const auto [result, res, context] =
        co_await KTApiServer::Instance().Send(owner, PvpBattleReplayReq{.record_idx = record->record_idx});
    if (result != KTResult::KTR_SUCCESS || !context.IsValid() || !res->battle_start_proto) co_return;

    // The player's side comes from the stored record, the outcome from the replay's own battle
    // data.
    const PvpRecordView view(*record);
    const std::string me = KeDataManager::Instance().User->Name.Value();
    const BattleResult outcome = res->battle_start_proto->battle_result;
    const bool viewerWon = (view.attacked && outcome == BattleResult::WIN) || (view.defended && IsLoss(outcome));
    const auto battle =
        KeUIManager::Instance().Open<KeUIPvpBattle>(KeUIPvpBattle::kPath, EUIOpenType::BattleLayer2, owner);
    if (!battle) co_return;
    // The attacker's name goes first, so the two names swap when the player defended.
    battle->InitPvpInfo(view.attacked ? me : record->target_user_name, view.attacked ? record->target_user_name : me,
                        true, viewerWon ? KeUIPvpBattle::kReplayWon : KeUIPvpBattle::kReplayLost, view.attacked);
    battle->m_BattleManager->InitBattle(res->battle_start_proto);
  }

  Handle<Node> m_trIconChar;
  Handle<KeUISIconUser> m_uiCharIcon;
  Handle<Node> m_goWin;
  Handle<Node> m_goLose;
  Handle<Node> m_goRevengeBtn;
  Handle<Text> m_txWin;
  Handle<Text> m_txLose;
  Handle<Text> m_txDateTime;
  Handle<Text> m_txLv;
  Handle<Text> m_txName;
  Handle<Text> m_txBeforeRank_Win;
  Handle<Text> m_txAfterRank_Win;
  Handle<Text> m_txBeforeRank_Lose;
  Handle<Text> m_txAfterRank_Lose;
  // Kept as the server's raw number; the drawing and the replay's age check each convert it.
  std::int64_t m_iBattleDateTime = 0;
  Handle<KeUIWindow> m_Owner;
  // Null until Init; both button handlers return early on null.
  Ref<PvpBattleRecordProto> m_PvpInfo;
};

KEST_REGISTER(KeUISPvpHistoryInfo, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_goWin, m_goLose, m_goRevengeBtn, m_txWin, m_txLose, m_txDateTime, m_txLv, m_txName,
              m_txBeforeRank_Win, m_txAfterRank_Win, m_txBeforeRank_Lose, m_txAfterRank_Lose);
  KEST_HANDLERS(OnBtnRevenge, OnBtnReplay);
}

KEST_REGISTER(KeUIPvpHistory, KeUIWindow) { KEST_FIELDS(m_trHistoryRoot, m_goNoRecord); }

void KeUIPvpHistory::Refresh() { RecordsAsync(); }

Task<> KeUIPvpHistory::RecordsAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, PvpBattleRecordReq{});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  auto& assets = KeAssetManager::Instance();
  // Old cells go after a good answer, so a failed request leaves the list as it was. Nothing
  // awaits from here to the end, so two overlapping requests can't mix their cells.
  assets.PutAssetChild(m_trHistoryRoot);
  const auto records = WithoutNulls(res->battle_record_list);
  for (const auto& record : records) {
    assets.GetAsset<KeUISPvpHistoryInfo>(EAssetType::UI, kCellPath, m_trHistoryRoot)->Init(this, record);
  }
  // Judged after the nulls are removed, so a list of nothing but nulls counts as no record.
  m_goNoRecord->SetActive(records.empty());
}

}  // namespace kest
