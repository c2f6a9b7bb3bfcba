/*
 * Fills two popups from a raid's member records: one ranks the damage, the other also lets a row
 * expand to show the reward its share of the damage earned. Each window's SetRecord keeps its own
 * list and sorts it before building rows, because a row's rank is its position in that list. When
 * a record row wants to be redrawn, RefreshList passes its index back to the window, which
 * rebuilds the rows with that one open. The player's own record is drawn a second time in the
 * separate myRank node.
 */
#include "guild/raid/guild_raid_rank.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/utils/number_extensions.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "guild/explore/explore_reward_icon.h"
#include "guild/raid/raid_tries.h"
#include "protocol/battle_guild/guild_raid.h"
#include "shared_rules/explore_share.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kStateCell[] = "Guild/GuildRaid/GuildRaidState_Cell";
constexpr char kRecordCell[] = "Guild/GuildRaid/GuildRaidRecord_Cell";

template <class T, class Fill>
void ForEach(const List<Handle<T>>& list, Fill fill) {
  for (const auto& item : list) {
    if (item) fill(*item);
  }
}

bool IsMine(const GuildRaidMemberProto& member) { return member.member_idx == Data().User->UserIdx; }

// Highest raid_point comes first. The sort is not stable, so members with equal damage may land in
// either order.
void SortByDamage(List<Ref<GuildRaidMemberProto>>& records) {
  std::ranges::sort(records, [](const auto& a, const auto& b) { return a->raid_point > b->raid_point; });
}

// The row's "Name" label lies inside its layout, so it is looked for at any depth; she has a name before any damage.
void SetMyName(const Handle<Node>& myRank) {
  for (const auto& text : myRank->GetAllInChildren<Text>(Include::Inactive)) {
    if (text->GetNode()->Name() == "Name") text->SetText(Data().User->Name.Value());
  }
}

}  // namespace

KEST_REGISTER(KeUIGuildRaidStateCell, KeAssetUI) { KEST_FIELDS(m_goBG, m_goMyBG, m_txRank, m_txName, m_txDamage); }

void KeUIGuildRaidStateCell::SetStateInfo(int tableId, Ref<GuildRaidMemberProto> rankInfo, int index) {
  rankIndex = index;
  guildRaidId = tableId;
  // Indexes count from zero, so index 0 is shown as rank 1.
  m_txRank->SetText(ToNumberString(index + 1));
  m_txName->SetText(KeUIUtils::PlayerText(rankInfo->user_name));
  m_txDamage->SetText(ToNumberString(rankInfo->raid_point));
  const bool mine = IsMine(*rankInfo);
  m_goBG->SetActive(!mine);
  m_goMyBG->SetActive(mine);
}

KEST_REGISTER(KeUIGuildRaidState, KeUIWindow) { KEST_FIELDS(myRank, m_trRankRoot, m_goNoList); }

void KeUIGuildRaidState::SetRecord(int tableId, List<Ref<GuildRaidMemberProto>> records) {
  guildRaidId = tableId;
  memberRecords = std::move(records);
  SortByDamage(memberRecords);
  // The rows already under the root go back first, because the loop below adds a new one per
  // record.
  KeAssetManager::Instance().PutAssetChild(m_trRankRoot);
  m_goNoList->SetActive(memberRecords.empty());
  for (int i = 0; i < memberRecords.Count(); ++i) {
    if (!memberRecords[i]) continue;
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUIGuildRaidStateCell>(EAssetType::UI, kStateCell, m_trRankRoot);
    if (cell) cell->SetStateInfo(tableId, memberRecords[i], i);
    // Her row in myRank gets the same index as her row in the list, so both show the same rank.
    if (IsMine(*memberRecords[i])) {
      if (const auto mine = myRank->Get<KeUIGuildRaidStateCell>()) mine->SetStateInfo(tableId, memberRecords[i], i);
    }
  }
  SetMyName(myRank);
}

KEST_REGISTER(KeUISGuildRaidRecordCell, KeUISGuildShareRow) {}

void KeUISGuildRaidRecordCell::SetRankInfo(int tableId, Ref<GuildRaidMemberProto> rankInfo, int index, bool isOpen) {
  // Must be set before SetReward, which finds the raid's row by this id.
  guildRaidId = tableId;
  ShowShare(index, rankInfo->user_name, rankInfo->raid_point, rankInfo->raid_point_ratio, IsMine(*rankInfo), isOpen);
  if (isOpen) SetReward(rankInfo->raid_point_ratio);
}

void KeUISGuildRaidRecordCell::SetReward(float scoreRatio) {
  const auto row = Tables().GuildRaid()[guildRaidId];
  // The lambda captures row by reference and reads through it, so it counts on ShowReward running
  // it before this call ends, and not at all when the first argument is false.
  ShowReward(row != nullptr, [&](Handle<Node> root) {
    AddGuildRewardIcons({row->RwdGold, row->RwdMedal, row->RwdGuildExp}, root,
                        [scoreRatio](int amount) { return ExploreShareOf(scoreRatio, amount); });
  });
}

// A row holds no link to its window and looks it up by class; if the window is not found, nothing
// is redrawn.
void KeUISGuildRaidRecordCell::RefreshList() {
  if (const auto record = KeUIManager::Instance().FindByClass<KeUIGuildRaidRecord>()) record->RefreshRank(rankIndex);
}

KEST_REGISTER(KeUIGuildRaidRecord, KeUIWindow) { KEST_FIELDS(myRank, m_trRankRoot, m_goNoList, m_txBossinfo); }

void KeUIGuildRaidRecord::SetRecord(int tableId, List<Ref<GuildRaidMemberProto>> records) {
  guildRaidId = tableId;
  // Nulls go out first, since the sort, the search for her record and RefreshRank all read through
  // each entry unchecked.
  memberRecords = WithoutNulls(records);
  const auto row = Tables().GuildRaid()[tableId];
  m_txBossinfo->SetText(row ? GuildRaidBossCaption(*row) : std::string{});
  SortByDamage(memberRecords);
  // No row has index -1, so the list starts with every row closed.
  RefreshRank(-1);

  const auto mine = myRank->Get<KeUISGuildRaidRecordCell>();
  // Looked up after the sort, so the position found is also her rank. It is -1 when she has no
  // record, and then the no-reward note is shown instead.
  const int myIndex = memberRecords.IndexWhere([](const auto& record) { return IsMine(*record); });
  if (mine && myIndex >= 0) mine->SetRankInfo(tableId, memberRecords[myIndex], myIndex, true);
  if (mine) mine->ShowNoReward(myIndex < 0);
  SetMyName(myRank);
}

// Rebuilds from the list as SetRecord sorted it, without sorting again, so an index sent by a row
// still means the same member. With selectIndex 2 the third row opens, and a row opened earlier
// closes.
void KeUIGuildRaidRecord::RefreshRank(int selectIndex) {
  KeAssetManager::Instance().PutAssetChild(m_trRankRoot);
  m_goNoList->SetActive(memberRecords.empty());
  for (int i = 0; i < memberRecords.Count(); ++i) {
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUISGuildRaidRecordCell>(EAssetType::UI, kRecordCell, m_trRankRoot);
    if (cell) cell->SetRankInfo(guildRaidId, memberRecords[i], i, i == selectIndex);
  }
}

}  // namespace kest
