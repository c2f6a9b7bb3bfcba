/*
 * Draws the ranking of one exploration and shows what each member's part of the score earns.
 * SetRank drops null records, sorts the rest by score and calls RefreshRank, which builds a row
 * for each; the row turns its record into rank, name, score, percentage and, when open, reward
 * icons. An expand press goes the other way: the row finds the ranking window by class and has it
 * redraw the list with that row's index open. That index is a position in the sorted records, so
 * rows and records must come from the same sort. RefreshRank leaves the player's pinned row as
 * SetRank filled it.
 */
#include "guild/explore/explore_rank.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "guild/explore/explore_reward_icon.h"
#include "protocol/battle_guild/explore.h"
#include "shared_rules/explore_share.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kPercentText = 2003153;
constexpr float kRowWidth = 640;
constexpr float kOpenedHeight = 204;
constexpr float kNormalHeight = 92;
constexpr char kNoRankText[] = "-";

// Several widgets can show the same value, so a row keeps them in lists and fills them alike.
// Empty handles are skipped.
template <class T, class Fill>
void ForEach(const List<Handle<T>>& list, Fill fill) {
  for (const auto& item : list) {
    if (item) fill(*item);
  }
}

bool IsMine(const ExploreMemberRecordProto& record) { return record.member_idx == Data().User->UserIdx; }

}  // namespace

KEST_REGISTER(KeUISGuildShareRow, KeAssetUI) {
  KEST_FIELDS(m_goNormal, m_goOpened, m_trReward, m_goBG, m_goMyBG, m_goRwdEmpty, m_txRank, m_txName, m_txDamage,
              m_txPercent, m_slPercent);
  KEST_HANDLERS(OnBtnExpand);
}

void KeUISGuildShareRow::ShowShare(int index, const std::string& userName, std::int64_t points, float ratio, bool mine,
                                   bool isOpen) {
  // Kept counting from 0 for RefreshRank, while the label adds one: index 0 reads as rank 1.
  rankIndex = index;
  const std::string rank = ToNumberString(index + 1);
  const std::string name = KeUIUtils::PlayerText(userName);
  const std::string score = ToNumberString(points);
  const std::string percent = GetString(kPercentText, ToNumberString(ratio, "0.#"));
  ForEach(m_txRank, [&](Text& text) { text.SetText(rank); });
  ForEach(m_txName, [&](Text& text) { text.SetText(name); });
  ForEach(m_txDamage, [&](Text& text) { text.SetText(score); });
  ForEach(m_txPercent, [&](Text& text) { text.SetText(percent); });
  // The ratio is a percentage: 25 on a slider whose maximum is 200 gives 25 * 0.01 * 200 = 50.
  ForEach(m_slPercent, [&](Slider& slider) { slider.SetValueSilently(ratio * 0.01f * slider.MaxValue()); });

  m_bOpened = isOpen;
  SetActiveIfAny(m_goNormal, !isOpen);
  SetActiveIfAny(m_goOpened, isOpen);
  ForEach(m_goBG, [&](Node& node) { node.SetActive(!mine); });
  ForEach(m_goMyBG, [&](Node& node) { node.SetActive(mine); });
  GetNode()->SetSize({kRowWidth, isOpen ? kOpenedHeight : kNormalHeight});
}

void KeUISGuildShareRow::ShowNoReward(bool active) { SetActiveIfAny(m_goRwdEmpty, active); }

void KeUISGuildShareRow::ShowName(const std::string& name) {
  ForEach(m_txName, [&](Text& text) { text.SetText(name); });
}

void KeUISGuildShareRow::ShowNoRecord() {
  // No record has this index, so an expand press on this row leaves every row of the list closed.
  rankIndex = -1;
  ForEach(m_txRank, [](Text& text) { text.SetText(kNoRankText); });
  ForEach(m_txDamage, [](Text& text) { text.SetText("0"); });
  ForEach(m_txPercent, [](Text& text) { text.SetText(GetString(kPercentText, "0")); });
  ForEach(m_slPercent, [](Slider& slider) { slider.SetValueSilently(0); });
  m_bOpened = true;
  SetActiveIfAny(m_goNormal, false);
  SetActiveIfAny(m_goOpened, true);
  ForEach(m_goBG, [](Node& node) { node.SetActive(false); });
  ForEach(m_goMyBG, [](Node& node) { node.SetActive(true); });
  // This path does not go through ShowReward, so icons from an earlier picnic have to be put back
  // here.
  if (m_trReward) KeAssetManager::Instance().PutAssetChild(m_trReward);
  GetNode()->SetSize({kRowWidth, kOpenedHeight});
}

void KeUISGuildShareRow::ShowReward(bool hasRow, const std::function<void(Handle<Node>)>& addIcons) {
  // The earlier icons go back first, even when the table has no row, or each redraw would add to
  // them.
  if (m_trReward) KeAssetManager::Instance().PutAssetChild(m_trReward);
  ShowNoReward(!hasRow);
  if (hasRow && m_trReward) addIcons(m_trReward);
}

void KeUISGuildShareRow::OnBtnExpand() {
  m_bOpened = !m_bOpened;
  RefreshList();
}

KEST_REGISTER(KeUISExploreRankInfo, KeUISGuildShareRow) {}

void KeUISExploreRankInfo::SetRankInfo(int tableId, Ref<ExploreMemberRecordProto> rankInfo, int iIndex, bool isOpen) {
  if (!rankInfo) return;
  exploreId = tableId;
  ShowShare(iIndex, rankInfo->user_name, rankInfo->score, rankInfo->score_ratio, IsMine(*rankInfo), isOpen);
  // SetReward finds its table row through exploreId, so that must be stored before this call. A
  // closed row builds no icons.
  if (isOpen) SetReward(rankInfo->score_ratio);
}

void KeUISExploreRankInfo::SetReward(float scoreRatio) {
  const auto row = Tables().Explore()[exploreId];
  ShowReward(row != nullptr, [&](Handle<Node> root) {
    AddExploreRewardIcons(*row, root, [scoreRatio](int amount) { return ExploreShareOf(scoreRatio, amount); });
  });
}

void KeUISExploreRankInfo::RefreshList() {
  if (const auto rank = KeUIManager::Instance().FindByClass<KeUIExploreRank>()) rank->RefreshRank(rankIndex);
}

KEST_REGISTER(KeUIExploreRank, KeUIWindow) { KEST_FIELDS(myRank, m_trRankRoot, m_goNoList); }

void KeUIExploreRank::SetRank(int tableId, List<Ref<ExploreMemberRecordProto>> records) {
  exploreId = tableId;
  // The sort and IsMine both dereference the records, so nulls have to go first.
  rankRecords = WithoutNulls(records);
  std::ranges::sort(rankRecords, [](const auto& a, const auto& b) { return a->score > b->score; });
  RefreshRank(-1);

  const auto mine = myRank->Get<KeUISExploreRankInfo>();
  if (!mine) return;
  // Searched after the sort, so the position is also her rank: found at 4, she is shown as fifth.
  const int myIndex = rankRecords.IndexWhere([](const auto& record) { return IsMine(*record); });
  if (myIndex >= 0) {
    mine->SetRankInfo(exploreId, rankRecords[myIndex], myIndex, true);
  } else {
    // A picnic she did not play: her row says so rather than keeping what an earlier picnic left in it.
    mine->ShowNoRecord();
  }
  // Comes after SetRankInfo, so it has the last word on the pinned row's no-reward mark.
  mine->ShowNoReward(myIndex < 0);
  // ShowNoRecord sets no name, so it is set here for both cases; where she has a record, this
  // replaces the name stored in it.
  mine->ShowName(Data().User->Name.Value());
}

void KeUIExploreRank::RefreshRank(int openIndex) {
  m_goNoList->SetActive(rankRecords.empty());
  // The whole list is rebuilt on each call. With five records and `openIndex` 2, the third row
  // comes out open and tall, the other four closed.
  KeAssetManager::Instance().PutAssetChild(m_trRankRoot);
  for (int i = 0; i < rankRecords.Count(); ++i) {
    const auto row = KeAssetManager::Instance().GetAsset<KeUISExploreRankInfo>(
        EAssetType::UI, KeDefine::UI_EXPLORE_RANKCELL, m_trRankRoot);
    if (row) row->SetRankInfo(exploreId, rankRecords[i], i, i == openIndex);
  }
}

}  // namespace kest
