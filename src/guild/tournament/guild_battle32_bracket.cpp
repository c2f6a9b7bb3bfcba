/*
 * Draws the guild tournament bracket, either one group from the round of 32 down to its winner, or
 * the semi-finals and the final. SetRoundInfos turns the server's matches into match records, and
 * InitGuildBattle32 then resets the cells of the visible half, sorts them by slot round and fills
 * them from those records. Each cell shows one side of a match: its name, win or loss, and the
 * lines leading onward. Changing the group or the half runs InitGuildBattle32 again, so matches
 * must be set before it for anything but default names to appear.
 */
#include "guild/tournament/guild_battle32_bracket.h"

#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "engine/animation/animator.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "guild/tournament/guild_battle32_record.h"
#include "protocol/battle_guild/guild_war.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kNormalLine[] = "Sprite/Etc/GuildBattle_line0";
constexpr char kLoseLine[] = "Sprite/Etc/GuildBattle_line1";
constexpr char kWinLine[] = "Sprite/Etc/GuildBattle_line2";
constexpr Color kDefaultNameColor{1, 0x96 / 255.0f, 0, 1};
// Group names follow this id in order of the group's value: value 1 gives 2000988, value 2 gives
// 2000989.
constexpr int kGroupNameBase = 2000987;
constexpr char kWinClip[] = "Win";

// The winner of a group and an entrant of the semi-finals share one text, as they are the same
// place in the bracket. 0 means no text, which GetDefaultSlotName turns into an empty name.
constexpr int SlotNameText(EGuildBattleSlotRound round) {
  switch (round) {
    case EGuildBattleSlotRound::Slot32: return 2000944;
    case EGuildBattleSlotRound::Slot16: return 2000945;
    case EGuildBattleSlotRound::Slot8: return 2000946;
    case EGuildBattleSlotRound::GroupWinner:
    case EGuildBattleSlotRound::Slot4: return 2000947;
    case EGuildBattleSlotRound::Slot2: return 2000948;
    case EGuildBattleSlotRound::FinalWinner: return 2000949;
    default: return 0;
  }
}

// From which round on the lines of a cell show how its side fared.
constexpr GuildWarRoundType LinesFrom(EGuildBattleSlotRound round) {
  // Cells for a group's winner or the final winner fall to None, which SetWinInfo takes as having
  // no lines to colour.
  switch (round) {
    case EGuildBattleSlotRound::Slot32: return GuildWarRoundType::Round32;
    case EGuildBattleSlotRound::Slot16: return GuildWarRoundType::Round16;
    case EGuildBattleSlotRound::Slot8: return GuildWarRoundType::Round8;
    case EGuildBattleSlotRound::Slot4: return GuildWarRoundType::Round4;
    case EGuildBattleSlotRound::Slot2: return GuildWarRoundType::RoundFinal;
    default: return GuildWarRoundType::None;
  }
}

// Slots within a group: four in the round of 32, two in the round of 16, one after.
constexpr int SlotsPerGroup(GuildWarRoundType round) {
  switch (round) {
    case GuildWarRoundType::Round32: return 4;
    case GuildWarRoundType::Round16: return 2;
    default: return 1;
  }
}

// The guild that goes on. A match that ran out of turns leaves the defender standing.
bool AttackerWon(BattleResult result) { return result == BattleResult::WIN; }

}  // namespace

KEST_REGISTER(KeUISGuildBattle32MatchInfo, Component) {
  KEST_FIELDS(m_txGuildName, m_iMatchSlotNum, m_eSlotRound);
  KEST_OPTIONAL_FIELDS(m_goFinalWin, m_goWin, m_goMySlot, m_goDim, m_eRoundGroup, m_imgLine, animSlot);
  KEST_HANDLERS(OnBtnBattleRecord);
}

// Brings a cell back to its empty state, with a default name and plain lines. It has to run before
// SetData, which leaves the lines untouched for an undecided match and would otherwise keep those
// of an earlier drawing.
Handle<KeUISGuildBattle32MatchInfo> KeUISGuildBattle32MatchInfo::Init() {
  if (!animSlot) animSlot = GetNode()->Get<Animator>();
  SetActiveIfAny(m_goFinalWin, false);
  SetActiveIfAny(m_goMySlot, false);
  SetActiveIfAny(m_goDim, false);
  SetActiveIfAny(m_goWin, false);
  m_iGuildIdx = 0;
  matchInfo = {};
  SetTextGuildName(nullptr, true);
  ChangeLineImageNormal();
  return this;
}

// Fills the cell with one side of a match, the attacker if bAtk is true. It stops early when there
// is less to show: a match without a slot, or a side without a guild, gets only its name, and an
// undecided match gets no result. The record is stored first because SetWinInfo reads its round.
void KeUISGuildBattle32MatchInfo::SetData(const KeGuildWarMatchInfo& info, bool bAtk, bool groupWinner) {
  matchInfo = info;
  SetTextGuildName(&info, bAtk);
  if (info.MatchSlot == 0) return;
  m_iGuildIdx = bAtk ? info.AttackGuildIdx : info.DefenseGuildIdx;
  if (m_iGuildIdx == 0) return;

  SetActiveIfAny(m_goFinalWin, groupWinner);
  SetActiveIfAny(m_goMySlot, m_iGuildIdx == KeDataManager::Instance().Guild->Idx.Value());
  const bool decided = info.MatchResult != BattleResult::BATTLE_RESULT_NONE;
  // Comparing with bAtk turns the match's result into this side's result. For a defending cell and
  // any decided result other than WIN, AttackerWon is false and bAtk is false, so they are equal
  // and the defender has won.
  const bool won = decided && AttackerWon(info.MatchResult) == bAtk;
  SetActiveIfAny(m_goWin, won);
  // Both marks stay off while the match is undecided, since losing needs a decision just as
  // winning does.
  SetActiveIfAny(m_goDim, decided && !won);
  if (!decided) return;
  if ((won || groupWinner) && animSlot) animSlot->Play(kWinClip);
  SetWinInfo(won);
}

void KeUISGuildBattle32MatchInfo::SetTextGuildName(const KeGuildWarMatchInfo* info, bool bAtk) {
  const std::string name = !info ? "" : bAtk ? info->AttackGuildName : info->DefenseGuildName;
  // A missing match and a side without a name are treated alike: the cell says which slot it is,
  // in the default colour.
  if (name.empty()) {
    m_txGuildName->SetText(GetDefaultSlotName(ShownGroup(), m_eSlotRound));
    m_txGuildName->SetColor(kDefaultNameColor);
    return;
  }
  m_txGuildName->SetText(KeUIUtils::PlayerText(name));
  m_txGuildName->SetColor(kWhite);
}

// A cell of the semi-finals waits for the winner of its own group; the others belong to the group shown.
EGuildBattleRoundGroup KeUISGuildBattle32MatchInfo::ShownGroup() const {
  if (m_eSlotRound == EGuildBattleSlotRound::Slot4) return m_eRoundGroup;
  // Outside a bracket window the group is All, whose name is empty, so the default slot name
  // appears without a group.
  const auto bracket = GetNode()->GetInParents<KeUIGuildBattle32Bracket>(KeUIGuildBattle32Bracket::PartKey());
  return bracket ? bracket->GetSelectedRoundGroup() : EGuildBattleRoundGroup::All;
}

std::string KeUISGuildBattle32MatchInfo::GetRoundGroupName(EGuildBattleRoundGroup group) {
  if (group == EGuildBattleRoundGroup::All) return "";
  return GetString(kGroupNameBase + static_cast<int>(group));
}

std::string KeUISGuildBattle32MatchInfo::GetDefaultSlotName(EGuildBattleRoundGroup group,
                                                            EGuildBattleSlotRound slotRound) {
  const int text = SlotNameText(slotRound);
  return text == 0 ? "" : GetString(text, GetRoundGroupName(group));
}

void KeUISGuildBattle32MatchInfo::SetWinInfo(bool isWin) {
  const GuildWarRoundType from = LinesFrom(m_eSlotRound);
  // The comparison relies on the enum values rising in the order the rounds are played. A match
  // from a round before the cell's own leaves the lines plain.
  if (from == GuildWarRoundType::None || matchInfo.RoundType < from) return;
  ChangeLineImage(isWin);
}

void KeUISGuildBattle32MatchInfo::ChangeLineImage(bool isWin) {
  // With three lines, a winner colours all three, while a loser colours the first two and the
  // third keeps the plain sprite that Init gave it. With no lines the loser's count is -1 and
  // SetLines does nothing.
  if (isWin) return SetLines(kWinLine, m_imgLine.Count());
  // The last line leads on to the next round, which a losing side does not reach.
  SetLines(kLoseLine, m_imgLine.Count() - 1);
}

void KeUISGuildBattle32MatchInfo::ChangeLineImageNormal() { SetLines(kNormalLine, m_imgLine.Count()); }

void KeUISGuildBattle32MatchInfo::SetLines(std::string_view sprite, int count) {
  for (int i = 0; i < count && i < m_imgLine.Count(); ++i) KeUIUtils::SetImage(sprite, m_imgLine[i]);
}

void KeUISGuildBattle32MatchInfo::OnBtnBattleRecord() {
  const auto bracket = GetNode()->GetInParents<KeUIGuildBattle32Bracket>(KeUIGuildBattle32Bracket::PartKey());
  // A guild index of 0 marks a slot nobody has reached yet, so there is no record to open.
  if (m_iGuildIdx == 0 || !bracket) return;
  const auto record = KeUIManager::Instance().OpenBody<KeUIGuildBattle32Record>(KeUIGuildBattle32Record::kPath);
  if (record) record->Init(m_iGuildIdx, bracket->Matches());
}

KEST_REGISTER(KeUIGuildBattle32Bracket, KeUIWindow) {
  KEST_FIELDS(m_goMatchList, m_trGuildList32, m_trGuildListSemifinal, m_goGroupToggle, m_tgGroup);
  // Each kind of bracket window places these in its own head.
  KEST_OPTIONAL_FIELDS(m_txCurrentRound, m_txMyRound, m_goReadyState);
  KEST_HANDLERS(OnToggleGroup, OnBtnArrowToSemiFinal, OnBtnArrowTo32Round);
}

// The lists are appended to on each drawing, so they must be emptied first. A cell listed twice
// would be filled as attacker and then again as defender.
void KeUIGuildBattle32Bracket::ClearSlotData() {
  for (auto* cells : {&m_uiWarInfo32, &m_uiWarInfo16, &m_uiWarInfo8, &m_uiWarInfo4, &m_uiWarInfo2}) cells->clear();
  m_uiWarInfoGroupWinner = nullptr;
  m_uiWarInfoWinner = nullptr;
}

// Null entries stay in m_Matches but get no record in m_RoundInfos. Rebuilding the records
// invalidates the pointers handed out by MatchesOf and LastMyMatch, so callers must not keep those
// across this call.
void KeUIGuildBattle32Bracket::SetRoundInfos(const List<Ref<GuildWarMatchProto>>& matches) {
  m_Matches = matches;
  m_RoundInfos.clear();
  for (const auto& match : matches) {
    if (match) m_RoundInfos.push_back(KeGuildWarMatchInfo(match));
  }
}

// Starts on the group where the player's own guild plays in the round of 32, or on GroupA if it
// takes no part. This only sets the choice and the toggles; the cells change when
// InitGuildBattle32 runs.
void KeUIGuildBattle32Bracket::SetView32Group() {
  eSelectedGroup = EGuildBattleRoundGroup::GroupA;
  for (const auto& match : m_RoundInfos) {
    if (match.RoundType == GuildWarRoundType::Round32 && match.IsMyGuildBattle) {
      eSelectedGroup = match.RoundGroup;
      break;
    }
  }
  UpdateAllGroupToggle();
}

void KeUIGuildBattle32Bracket::UpdateAllGroupToggle() {
  for (int i = 0; i < m_tgGroup.Count(); ++i) {
    // Toggles count from 0 and groups from 1: group value 3 selects the toggle at index 2.
    const bool selected = i == static_cast<int>(eSelectedGroup) - 1;
    const Handle<Node> toggle = m_tgGroup[i]->GetNode();
    SetActiveIfAny(toggle->Find("Bg"), !selected);
    SetActiveIfAny(toggle->Find("Bg_Enable"), selected);
    SetActiveIfAny(toggle->Find("Txt"), !selected);
    SetActiveIfAny(toggle->Find("Txt_Check"), selected);
    // Set silently, so that updating the toggles does not come back as a new choice through
    // OnToggleGroup.
    m_tgGroup[i]->SetIsOnSilently(selected);
  }
}

void KeUIGuildBattle32Bracket::OnToggleGroup(int group) {
  const bool known = group >= 1 && group <= m_tgGroup.Count();
  // Ignores the report of a toggle being switched off; the one switched on makes the choice.
  if (known && !m_tgGroup[group - 1]->IsOn()) return;
  // A number outside the toggles chooses All, for which ShowBattle32View fills no cells.
  const auto chosen = known ? static_cast<EGuildBattleRoundGroup>(group) : EGuildBattleRoundGroup::All;
  if (chosen == eSelectedGroup) return;
  eSelectedGroup = chosen;
  UpdateAllGroupToggle();
  InitGuildBattle32();
}

void KeUIGuildBattle32Bracket::OnBtnArrowToSemiFinal() {
  isSemiFinalView = true;
  InitGuildBattle32();
}

void KeUIGuildBattle32Bracket::OnBtnArrowTo32Round() {
  isSemiFinalView = false;
  InitGuildBattle32();
}

// Redraws the visible half from nothing. Each cell is reset before any is filled, because a match
// reaches cells through the complete lists of its round.
void KeUIGuildBattle32Bracket::InitGuildBattle32() {
  m_trGuildList32->SetActive(!isSemiFinalView);
  m_goGroupToggle->SetActive(!isSemiFinalView);
  m_trGuildListSemifinal->SetActive(isSemiFinalView);
  SetMyBattleInfo();
  ClearSlotData();

  const Handle<Node> half = isSemiFinalView ? m_trGuildListSemifinal : m_trGuildList32;
  // Inactive cells are collected too, so a cell that is hidden at the moment is still reset and
  // filled. The order in which they are found matters later: FillSlots and FillPair give the
  // attacker to the first one.
  for (const auto& cell : half->GetAllInChildren<KeUISGuildBattle32MatchInfo>(Include::Inactive)) {
    cell->Init();
    switch (cell->SlotRound()) {
      case EGuildBattleSlotRound::Slot32: m_uiWarInfo32.push_back(cell); break;
      case EGuildBattleSlotRound::Slot16: m_uiWarInfo16.push_back(cell); break;
      case EGuildBattleSlotRound::Slot8: m_uiWarInfo8.push_back(cell); break;
      case EGuildBattleSlotRound::GroupWinner: m_uiWarInfoGroupWinner = cell; break;
      case EGuildBattleSlotRound::Slot4: m_uiWarInfo4.push_back(cell); break;
      case EGuildBattleSlotRound::Slot2: m_uiWarInfo2.push_back(cell); break;
      case EGuildBattleSlotRound::FinalWinner: m_uiWarInfoWinner = cell; break;
      default: break;
    }
  }
  // Without matches the bracket still stands, with its default slot names and plain lines.
  if (m_RoundInfos.empty()) return;
  if (isSemiFinalView) return ShowBattleSemiFinalView();
  ShowBattle32View();
}

// All stands for every group. The result points into m_RoundInfos rather than copying, so it holds
// only until SetRoundInfos runs again.
List<const KeGuildWarMatchInfo*> KeUIGuildBattle32Bracket::MatchesOf(GuildWarRoundType round,
                                                                     EGuildBattleRoundGroup group) const {
  List<const KeGuildWarMatchInfo*> matches;
  for (const auto& match : m_RoundInfos) {
    if (match.RoundType == round && (group == EGuildBattleRoundGroup::All || match.RoundGroup == group)) {
      matches.push_back(&match);
    }
  }
  return matches;
}

namespace {

// The first cell of a slot shows the attacking guild, any further one the defending guild.
void FillSlots(const List<const KeGuildWarMatchInfo*>& matches, const List<Handle<KeUISGuildBattle32MatchInfo>>& cells,
               int slotOffset) {
  for (const auto* match : matches) {
    bool first = true;
    for (const auto& cell : cells) {
      // Match slots are numbered across the groups, cell slots within one. In the round of 32,
      // group value 3 has the offset 4 * 2 = 8, so match slot 10 belongs to the cells with slot 2.
      if (cell->MatchSlotNum() != match->MatchSlot - slotOffset) continue;
      cell->SetData(*match, first, false);
      first = false;
    }
  }
}

void FillPair(const KeGuildWarMatchInfo& match, const List<Handle<KeUISGuildBattle32MatchInfo>>& cells,
              const Handle<KeUISGuildBattle32MatchInfo>& winner) {
  // This pair is the only match of its round in the view, so slot numbers are not compared and the
  // order of the cells alone decides the sides.
  if (cells.Count() >= 1) cells[0]->SetData(match, true, false);
  if (cells.Count() >= 2) cells[1]->SetData(match, false, false);
  // The winner's cell keeps its default name until the match is decided.
  if (match.MatchResult == BattleResult::BATTLE_RESULT_NONE || !winner) return;
  // Passing the outcome as the side selects the winning guild's name, and makes SetData see a win
  // in either case: an attacker's victory compares true with true, a defender's false with false.
  winner->SetData(match, AttackerWon(match.MatchResult), true);
}

}  // namespace

// Goes round by round and stops at the first without matches, which leaves the later cells as Init
// made them.
void KeUIGuildBattle32Bracket::ShowBattle32View() {
  const EGuildBattleRoundGroup group = eSelectedGroup;
  const int index = static_cast<int>(group) - 1;
  const auto round32 = MatchesOf(GuildWarRoundType::Round32, group);
  if (round32.empty() || group == EGuildBattleRoundGroup::All) return;
  FillSlots(round32, m_uiWarInfo32, SlotsPerGroup(GuildWarRoundType::Round32) * index);
  const auto round16 = MatchesOf(GuildWarRoundType::Round16, group);
  if (round16.empty()) return;
  FillSlots(round16, m_uiWarInfo16, SlotsPerGroup(GuildWarRoundType::Round16) * index);
  const auto round8 = MatchesOf(GuildWarRoundType::Round8, group);
  if (round8.empty()) return;
  FillPair(*round8.front(), m_uiWarInfo8, m_uiWarInfoGroupWinner);
}

void KeUIGuildBattle32Bracket::ShowBattleSemiFinalView() {
  const auto round4 = MatchesOf(GuildWarRoundType::Round4, EGuildBattleRoundGroup::All);
  if (round4.empty()) return;
  // The semi-final cells carry slot numbers for the whole round, so there is no group offset to
  // take off.
  FillSlots(round4, m_uiWarInfo4, 0);
  const auto final = MatchesOf(GuildWarRoundType::RoundFinal, EGuildBattleRoundGroup::All);
  if (final.empty()) return;
  FillPair(*final.front(), m_uiWarInfo2, m_uiWarInfoWinner);
}

// Takes the last of the guild's matches in the order of the list, without comparing rounds, and
// returns null if it has none. The pointer leads into m_RoundInfos.
const KeGuildWarMatchInfo* KeUIGuildBattle32Bracket::LastMyMatch() const {
  const KeGuildWarMatchInfo* last = nullptr;
  for (const auto& match : m_RoundInfos) {
    if (match.IsMyGuildBattle) last = &match;
  }
  return last;
}

}  // namespace kest
