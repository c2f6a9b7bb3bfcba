/*
 * Leads from the tournament's matches to the replay of a single battle. KeUIGuildBattle32Record
 * sorts matches into sections by round; a match row asks the server for its battles and opens
 * KeUIGuildBattle32Replay with them. A battle cell there passes its number back to that window,
 * which holds the match number, and the two together request the replay that the battle screen
 * plays. Null entries in the lists are dropped before any row is made.
 */
#include "guild/tournament/guild_battle32_record.h"

#include "assets/asset_manager.h"
#include "battle/modes/guild_battle32.h"
#include "data/record_lists.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/tournament/guild_battle32_defense_list.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_war.h"
#include "protocol/core/battle.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kMatchCell[] = "GuildBattle32/GuildBattle32_Popup_Replay_Cell";
constexpr char kBattleCell[] = "GuildBattle32/GuildBattle32_Replay_Cell";
constexpr int kTextNoName = 2002671;
constexpr int kTextBattlesFailed = 2000940;

// Both guild and member names pass through here, so an empty name from the server still gives a
// readable row.
std::string NameOrUnknown(const std::string& name) {
  return name.empty() ? GetString(kTextNoName) : KeUIUtils::PlayerText(name);
}

// Requests carry the low 32 bits of a match's number.
int WireMatchIdx(std::int64_t matchIdx) { return static_cast<int>(static_cast<std::uint32_t>(matchIdx)); }

}  // namespace

KEST_REGISTER(KeUISGuildBattle32RecordInfo, KeAssetUI) {
  KEST_FIELDS(m_txAttackName, m_txTargetName, m_goAttackWin, m_goTargetWin, m_goAttackInfo, m_goTargetInfo,
              m_goViewBtlBtn, m_goVS);
  KEST_HANDLERS(OnBtnShowGuildInfo, OnBtnShowDetail);
}

void KeUISGuildBattle32RecordInfo::Init(Ref<GuildWarMatchProto> match) {
  m_RoundInfo = std::move(match);
  const auto& info = *m_RoundInfo;
  m_txAttackName->SetText(NameOrUnknown(info.attack_guild_name));
  m_txTargetName->SetText(NameOrUnknown(info.defense_guild_name));
  // A match without a result shows the VS sign and the guild info buttons; once there is a result,
  // a winner's mark and the battle button take their place.
  const bool fought = info.match_result != BattleResult::BATTLE_RESULT_NONE;
  // A match that ran out of turns is the defender's.
  m_goAttackWin->SetActive(info.match_result == BattleResult::WIN);
  m_goTargetWin->SetActive(fought && info.match_result != BattleResult::WIN);
  m_goAttackInfo->SetActive(!fought);
  m_goTargetInfo->SetActive(!fought);
  m_goVS->SetActive(!fought);
  m_goViewBtlBtn->SetActive(fought);
}

void KeUISGuildBattle32RecordInfo::OnBtnShowGuildInfo(bool right) {
  if (!m_RoundInfo) return;
  const std::int64_t guild = right ? m_RoundInfo->attack_guild_idx : m_RoundInfo->defense_guild_idx;
  const auto list =
      KeUIManager::Instance().OpenBody<KeUIGuildBattle32DefenseListMain>(KeUIGuildBattle32DefenseListMain::kPath);
  if (list) list->SetGuildWarIdx(guild);
}

void KeUISGuildBattle32RecordInfo::OnBtnShowDetail() {
  if (m_RoundInfo) GuildMatchRoundRecordAsync();
}

// The battle list opens even when the record has closed meanwhile.
Task<> KeUISGuildBattle32RecordInfo::GuildMatchRoundRecordAsync() {
  // The match is held in a local because the row may be gone when the answer arrives. Nothing
  // after the wait may touch a member of this row.
  const auto match = m_RoundInfo;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()), GuildWarBattleInfoReq{.match_idx = WireMatchIdx(match->match_idx)});
  if (result != KTResult::KTR_SUCCESS) {
    KeUIUtils::DrawLineMsg(GetString(kTextBattlesFailed));
    co_return;
  }
  const auto replay = KeUIManager::Instance().OpenBody<KeUIGuildBattle32Replay>(KeUIGuildBattle32Replay::kPath);
  if (replay) replay->Init(match, res->battle_list);
}

KEST_REGISTER(KeUIGuildBattle32Record, KeUIWindow) {
  KEST_FIELDS(m_trRound32Root, m_trRound16Root, m_trRound8Root, m_trRound4Root, m_trRound2Root, m_trContent);
}

// The section for two guilds belongs to RoundFinal. A round without a case of its own lands in the
// section of 32, so every match gets a place.
Handle<Node> KeUIGuildBattle32Record::GetRoundRoot(GuildWarRoundType round) const {
  switch (round) {
    case GuildWarRoundType::Round16: return m_trRound16Root;
    case GuildWarRoundType::Round8: return m_trRound8Root;
    case GuildWarRoundType::Round4: return m_trRound4Root;
    case GuildWarRoundType::RoundFinal: return m_trRound2Root;
    default: return m_trRound32Root;
  }
}

// Old rows are returned first, so the window can be filled again for another guild. With guild 7
// attacking in matches A and C and defending in B, the order is A, C, B; each row then goes to its
// round's section and keeps that order there.
void KeUIGuildBattle32Record::Init(std::int64_t guildIdx, const List<Ref<GuildWarMatchProto>>& matches) {
  for (const auto& root : {m_trRound32Root, m_trRound16Root, m_trRound8Root, m_trRound4Root, m_trRound2Root}) {
    KeAssetManager::Instance().PutAssetChild(root);
  }
  const List<Ref<GuildWarMatchProto>> all = WithoutNulls(matches);
  List<Ref<GuildWarMatchProto>> chosen;
  if (guildIdx == 0) {
    chosen = all;
  } else {
    // Its attacks first, then its defences.
    for (const auto& match : all) {
      if (match->attack_guild_idx == guildIdx) chosen.push_back(match);
    }
    for (const auto& match : all) {
      if (match->defense_guild_idx == guildIdx) chosen.push_back(match);
    }
  }
  for (const auto& match : chosen) {
    const auto cell = KeAssetManager::Instance().GetAsset<KeUISGuildBattle32RecordInfo>(
        EAssetType::UI, kMatchCell, GetRoundRoot(match->round_type));
    if (cell) cell->Init(match);
  }
}

KEST_REGISTER(KeUIGuildBattle32ReplayCell, KeAssetUI) {
  KEST_FIELDS(m_txNum, m_txAttackName, m_txTargetName, m_goAttackWin, m_goTargetWin);
  KEST_HANDLERS(OnBtnPlayBattle);
}

// The battle must not be null, as its names are read at once. Unlike a match row this one has no
// unfought state: any result but WIN marks the defender.
void KeUIGuildBattle32ReplayCell::Init(int iNum, Ref<GuildWarBattleProto> battle) {
  m_Info = std::move(battle);
  m_txNum->SetText(std::to_string(iNum));
  m_txAttackName->SetText(NameOrUnknown(m_Info->attack_member_name));
  m_txTargetName->SetText(NameOrUnknown(m_Info->defense_member_name));
  m_goAttackWin->SetActive(m_Info->battle_result == BattleResult::WIN);
  m_goTargetWin->SetActive(m_Info->battle_result != BattleResult::WIN);
}

void KeUIGuildBattle32ReplayCell::OnBtnPlayBattle() {
  // The cell knows the battle's number but not the match's, so the request goes through the window
  // that keeps m_iMatchId. If no such window is found, the press does nothing.
  const auto list = KeUIManager::Instance().FindByClass<KeUIGuildBattle32Replay>();
  if (list && m_Info) list->GuildBattleReplay(m_Info->battle_idx);
}

KEST_REGISTER(KeUIGuildBattle32Replay, KeUIWindow) {
  KEST_FIELDS(m_trRecordRoot, m_txAttackName, m_txTargetName, m_goEmptyText);
}

void KeUIGuildBattle32Replay::OnStart() {
  // The cells are returned when the window closes, not only when the next match is shown.
  OnCloseAsObservable().Subscribe(this, [this] { KeAssetManager::Instance().PutAssetChild(m_trRecordRoot); });
}

// The match number is kept because the replay request needs it along with the battle's number.
void KeUIGuildBattle32Replay::Init(Ref<GuildWarMatchProto> match, const List<Ref<GuildWarBattleProto>>& battles) {
  m_iMatchId = match->match_idx;
  m_txAttackName->SetText(NameOrUnknown(match->attack_guild_name));
  m_txTargetName->SetText(NameOrUnknown(match->defense_guild_name));
  UpdateRecordInfo(battles);
}

void KeUIGuildBattle32Replay::UpdateRecordInfo(const List<Ref<GuildWarBattleProto>>& battles) {
  KeAssetManager::Instance().PutAssetChild(m_trRecordRoot);
  const List<Ref<GuildWarBattleProto>> shown = WithoutNulls(battles);
  // Tested after the nulls are gone, so a list of nothing but nulls shows the empty text too.
  m_goEmptyText->SetActive(shown.empty());
  for (int i = 0; i < shown.Count(); ++i) {
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUIGuildBattle32ReplayCell>(EAssetType::UI, kBattleCell, m_trRecordRoot);
    // Numbers start at 1 and count the battles shown, so a dropped null leaves no gap.
    if (cell) cell->Init(i + 1, shown[i]);
  }
}

Task<> KeUIGuildBattle32Replay::GuildBattleReplayAsync(int battleId) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildWarReplayReq{.match_idx = WireMatchIdx(m_iMatchId), .battle_idx = battleId});
  // A failed request, an answer without a battle and a window closed during the wait all end here
  // without a message. The last test also guards the code below, which walks the window stack from
  // this window.
  if (result != KTResult::KTR_SUCCESS || !res->battle_info || !context.IsValid()) co_return;
  const auto battle =
      KeUIManager::Instance().Open<KeUIGuildBattle32>(KeUIGuildBattle32::kPath, EUIOpenType::BattleLayer2);
  if (!battle) co_return;
  battle->InitPvpInfo();
  // The screens of the tournament that this popup lies over; the resident screens below them stay as they are.
  battle->SetCovered(FromPrevWindowToRoot().Where([](const KeUIWindowRef& window) { return !window.IsMain(); }));
  // Comes last, once the screen has its PvP setup and knows which windows it covers.
  battle->m_BattleManager->InitBattle(res->battle_info);
}

}  // namespace kest
