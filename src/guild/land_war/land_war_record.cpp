/*
 * Turns the land-war records into a list of events, newest first, shown for all guilds or for the
 * player's own. InitRecordList rebuilds both lists and gives the scroll view a callback that reads
 * them by index, so the tab index and the lists have to be in step whenever a cell is filled. A
 * tap on a cell goes back to the window, which fetches the battles of that record and gives way to
 * the replay window.
 */
#include "guild/land_war/land_war_record.h"

#include <algorithm>

#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/scene/node.h"
#include "guild/land_war/land_war_replay.h"
#include "net/api_server.h"
#include "protocol/battle_guild/land_war.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

using enum LandWarRecordType;

constexpr int kTextNoGuild = 2001409;
constexpr int kTextJustNow = 2001884;
constexpr int kTextAgo = 2001875;

std::string Name(const std::string& guildName) { return KeUIUtils::PlayerText(guildName); }

// Names both guilds, except for an empty land, where the attacker is the guild that took it and
// there is no defender to name. A type without a case gives an empty text.
std::string AllGuildsText(const ConvertLandWarRecord& record) {
  const std::string attacker = Name(record.AttackGuildName);
  const std::string defender = Name(record.DefenseGuildName);
  switch (record.RecordType) {
    case LAND_WAR_RECORD_EMPTY_OCCUPY: return GetString(2001842, attacker, record.LandGrade);
    case LAND_WAR_RECORD_ATTACK_DECLARE: return GetString(2001839, attacker, defender, record.LandGrade);
    case LAND_WAR_RECORD_WIN_OCCUPY: return GetString(2001840, attacker, defender, record.LandGrade);
    case LAND_WAR_RECORD_LOSE: return GetString(2001841, attacker, defender, record.LandGrade);
    case LAND_WAR_RECORD_UNEXPTECTED_ATTACK_FAIL: return GetString(2001911, attacker, defender, record.LandGrade);
    default: return "";
  }
}

// Told from the side of the player's guild: the other guild is named.
std::string OwnGuildText(const ConvertLandWarRecord& record, bool weAttacked) {
  const std::string attacker = Name(record.AttackGuildName);
  const std::string defender = Name(record.DefenseGuildName);
  const int grade = record.LandGrade;
  switch (record.RecordType) {
    case LAND_WAR_RECORD_EMPTY_OCCUPY: return GetString(2001876, grade);
    case LAND_WAR_RECORD_ATTACK_DECLARE:
      return weAttacked ? GetString(2001843, defender, grade) : GetString(2001846, attacker, grade);
    case LAND_WAR_RECORD_WIN_OCCUPY:
      return weAttacked ? GetString(2001844, defender, grade) : GetString(2001847, attacker, grade);
    case LAND_WAR_RECORD_LOSE:
      return weAttacked ? GetString(2001845, defender, grade) : GetString(2001848, attacker, grade);
    case LAND_WAR_RECORD_UNEXPTECTED_ATTACK_FAIL:
      return weAttacked ? GetString(2001913, defender, grade) : GetString(2001912, attacker);
    default: return "";
  }
}

}  // namespace

KEST_REGISTER(KeUISLandWarRecordCell, KeAssetUI) {
  KEST_FIELDS(txInfo, goBtnView, txTimeAgo);
  KEST_HANDLERS(OnBtnRecordInfo);
}

// The record is stored before UpdateTimeText, which reads it from the member. The view button is
// switched off explicitly, so a cell that InitGuild filled before does not keep it.
void KeUISLandWarRecordCell::InitAll(const ConvertLandWarRecord& data) {
  recordData = data;
  goBtnView->SetActive(false);
  UpdateTimeText();
  txInfo->SetText(AllGuildsText(data));
}

void KeUISLandWarRecordCell::InitGuild(const ConvertLandWarRecord& data) {
  recordData = data;
  // Decided for each event, not for each war: the entry of a win has the button, while the
  // declaration entry made from the same record has none.
  goBtnView->SetActive(data.RecordType == LAND_WAR_RECORD_WIN_OCCUPY || data.RecordType == LAND_WAR_RECORD_LOSE);
  UpdateTimeText();
  // The guild list holds just entries with the player's guild on one side, so not being the
  // attacker means being the defender.
  const bool weAttacked = data.AttackGuildIdx == KeDataManager::Instance().User->GuildIdx.Value();
  txInfo->SetText(OwnGuildText(data, weAttacked));
}

void KeUISLandWarRecordCell::UpdateTimeText() {
  const TimeSpan elapsed =
      KeTime::NowOnServerTimeZone() - KeTime::ConvertToLocalTime(static_cast<double>(recordData.StatusTime));
  // At 59 seconds the event still counts as just now, at 60 the elapsed time is shown. A negative
  // span, from a time ahead of the clock, also lands here.
  if (elapsed.TotalMinutes() < 1) return txTimeAgo->SetText(GetString(kTextJustNow));
  txTimeAgo->SetText(GetString(kTextAgo, KeUIUtils::ConvertRemainDateTime(elapsed)));
}

void KeUISLandWarRecordCell::OnBtnRecordInfo() {
  // The cell keeps no link to its window and looks it up by class; with none open the tap does
  // nothing.
  if (const auto record = KeUIManager::Instance().FindByClass<KeUILandWarRecord>())
    record->LandWarRecordInfo(recordData);
}

KEST_REGISTER(KeUILandWarRecord, KeUIWindow) {
  KEST_FIELDS(listView, trListRoot, trBtnAll, trBtnGuild, trEmpty);
  KEST_HANDLERS(OnBtnAll, OnBtnGuild);
}

// A finished war gives two events, a running one gives one. With start 1000 and end 4600 the list
// gets the outcome at 4600 and a declaration at 1000; with end 0 it gets a single entry of the
// record's own type at 1000.
void KeUILandWarRecord::UpdateData() {
  customizeList.clear();
  for (const auto& record : KeDataManager::Instance().LandWar->RecordList) {
    if (!record) continue;
    ConvertLandWarRecord entry;
    if (record->end_time != 0) {
      entry.UpdateCustomData(record, record->record_type, record->end_time);
      customizeList.push_back(entry);
      // The list already holds its own copy of the outcome, so the same object can be filled again
      // for the declaration.
      entry.UpdateCustomData(record, LAND_WAR_RECORD_ATTACK_DECLARE, record->start_time);
      customizeList.push_back(entry);
    } else {
      entry.UpdateCustomData(record, record->record_type, record->start_time);
      customizeList.push_back(entry);
    }
  }
  // Sorts by falling time. The sort is not stable, so events with the same time come in no fixed
  // order.
  std::ranges::sort(customizeList, std::ranges::greater{}, &ConvertLandWarRecord::StatusTime);
  const std::int64_t myGuild = KeDataManager::Instance().User->GuildIdx.Value();
  // Filtered after the sort, so the guild's list keeps the newest-first order without sorting
  // again.
  guildMatchList = customizeList.Where(
      [myGuild](const auto& entry) { return entry.AttackGuildIdx == myGuild || entry.DefenseGuildIdx == myGuild; });
}

void KeUILandWarRecord::InitRecordList() {
  UpdateData();
  // Refers to the member list without copying it. The cell callback does not use this local,
  // because it can run after the function has returned; it goes through the members and the
  // current tab instead.
  const auto& entries = iTabIndex == 1 ? guildMatchList : customizeList;
  listView->SetItems(entries.Count(), [this](int index, Handle<Node> cell) {
    if (index < 0) return;
    const auto item = cell->Get<KeUISLandWarRecordCell>();
    if (!item) return;
    if (iTabIndex == 1) return item->InitGuild(guildMatchList[index]);
    item->InitAll(customizeList[index]);
  });
  trEmpty->SetActive(entries.empty());
  UpdateBtnState();
}

void KeUILandWarRecord::UpdateBtnState() {
  if (const auto check = trBtnAll->Find("Check")) check->SetActive(iTabIndex == 0);
  if (const auto check = trBtnGuild->Find("Check")) check->SetActive(iTabIndex == 1);
}

void KeUILandWarRecord::OnBtnAll() {
  iTabIndex = 0;
  InitRecordList();
}

void KeUILandWarRecord::OnBtnGuild() {
  // Returns before the tab changes, so a player without a guild keeps the list that was on screen.
  if (KeDataManager::Instance().User->GuildIdx.Value() == 0) return KeUIUtils::DrawLineMsg(GetString(kTextNoGuild));
  iTabIndex = 1;
  InitRecordList();
}

// The entry is taken by value, so it stays alive across the wait in the coroutine, whatever
// happens to the cell it came from.
Task<> KeUILandWarRecord::LandWarRecordInfoAsync(ConvertLandWarRecord entry) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, LandWarBattleRecordReq{.record_idx = entry.RecordIdx});
  // On a failed request the history stays open, since the close comes only after this check.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  Close();
  const auto replay = KeUIManager::Instance().OpenBody<KeUILandWarReplay>(KeUILandWarReplay::kPath);
  if (!replay) co_return;
  replay->InitGuildInfo(entry);
  replay->UpdateRecordInfo(res->battle_record_list);
}

}  // namespace kest
