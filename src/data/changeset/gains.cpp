// What a change set gained, as rewards and as messages.
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr int kTextGoldGained = 2000105;
constexpr int kTextItemGained = 2000304;
constexpr int kTextDiamonds = 2000412;
constexpr int kTextLevel = 2000522;
constexpr int kTextContributionGained = 2000914;
constexpr int kTextVipExpGained = 2002207;
constexpr int kTextVipLevelReached = 2002278;

// The gains of everything but equipment.
List<Ref<RwdItemProto>> CountedRewards(const KeUserDataChangeset& changes, bool sumById) {
  List<Ref<RwdItemProto>> rewards;
  const auto add = [&](RwdType type, int id, std::int64_t count) {
    // Fields without a gain give a count of 0 and are dropped here, so the calls below need no
    // test of their own.
    if (count > 0) rewards.push_back(Share(RwdItemProto{.rwd_type = type, .meta_id = id, .count = count}));
  };
  const auto addStacks = [&](RwdType type, const List<KeStackableItemDiff>& diffs) {
    // Losses go before the sum, or they would eat into the gains: +5 and -3 of one material must
    // be told as 5, not 2.
    const auto gains = diffs.Where([](const KeStackableItemDiff& diff) { return diff.Delta > 0; });
    for (const KeStackableItemDiff& gain : sumById ? SumById(gains) : gains) add(type, gain.Id, gain.Delta);
  };
  // A currency is told by its type alone, so its id is 0.
  add(RwdType::DiaPaid, 0, changes.DiaPaidChanges.PlusDelta());
  add(RwdType::DiaFree, 0, changes.DiaFreeChanges.PlusDelta());
  add(RwdType::GoldFree, 0, changes.GoldFreeChanges.PlusDelta());
  for (const auto& token : changes.TokenChanges) {
    // The tickets that came with a VIP level are taken off again: with 3 gained and a raise of 2,
    // PlusDelta is 5 and the reward says 3. With the raise alone the count is 0 and no reward is
    // listed.
    add(RwdType::Unknown, KeTableManager::Instance().ItemToken().GetIdByType(token.type),
        token.changes.PlusDelta() - token.vipRaise);
  }
  addStacks(RwdType::Material, changes.MaterialChanges);
  addStacks(RwdType::Jewel, changes.JewelChanges);
  addStacks(RwdType::EquipPiece, changes.EquipPieceChanges);
  addStacks(RwdType::CharPiece, changes.CharPieceChanges);
  return rewards;
}

List<Ref<RwdItemProto>> Rewards(const KeUserDataChangeset& changes, bool sumById, bool onlyNewEquipment) {
  auto rewards = CountedRewards(changes, sumById);
  for (const KeEquipItemSnapshot& equip : changes.EquipChanges) {
    // An entry without a Proto is the removal of a piece, which is no reward.
    if (!equip.Proto || (onlyNewEquipment && !equip.IsNew)) continue;
    rewards.push_back(Share(RwdItemProto{.rwd_type = RwdType::Equip, .meta_id = equip.Id, .count = 1}));
  }
  return rewards;
}

template <class Row>
std::string NameOf(const Ref<Row>& row) {
  // A missing row gives an empty name, and GainLines leaves out a counted reward whose label is
  // empty.
  return row ? GetString(row->Name) : std::string();
}

// Empty for the currencies, which have lines of their own.
std::string LabelOf(const RwdItemProto& reward) {
  const auto& tables = KeTableManager::Instance();
  switch (reward.rwd_type) {
    case RwdType::Unknown: return NameOf(tables.ItemToken()[reward.meta_id]);
    case RwdType::Material: return NameOf(tables.ItemMat()[reward.meta_id]);
    case RwdType::EquipPiece: return NameOf(tables.ItemPieceEquip()[reward.meta_id]);
    case RwdType::CharPiece: return NameOf(tables.ItemPieceChar()[reward.meta_id]);
    case RwdType::Jewel: {
      // The row is read directly for its level. This relies on Record, which keeps ids that the
      // table lacks out of JewelChanges.
      const auto jewel = tables.ItemJewel()[reward.meta_id];
      return Format("{0} ({1})", NameOf(jewel), GetString(kTextLevel, jewel->Lv));
    }
    default: return {};
  }
}

std::string ItemLine(const std::string& label, std::int64_t amount) {
  return GetString(kTextItemGained, label, ToNumberString(amount));
}

// A line for each gain but the VIP level. With `countCopies`, a new piece of equipment also counts the other changes
// to pieces of its kind.
List<std::string> GainLines(const KeUserDataChangeset& changes, bool sumById, bool countCopies) {
  // The order of the lines matters: GetPlusDeltaMessages shows only the first, so VIP experience
  // comes before diamonds, gold, items, equipment and contribution.
  List<std::string> lines;
  if (const int exp = changes.VipExpChanges.PlusDelta())
    lines.push_back(GetString(kTextVipExpGained, ToNumberString(exp)));
  // Paid and free diamonds share one line.
  if (const int dia = changes.DiaTotalPlusDelta()) lines.push_back(ItemLine(GetString(kTextDiamonds), dia));
  if (const auto gold = changes.GoldTotalPlusDelta()) lines.push_back(GetString(kTextGoldGained, ToNumberString(gold)));
  // CountedRewards lists diamonds and gold too. Their empty label keeps them from being told a
  // second time.
  for (const auto& reward : CountedRewards(changes, sumById)) {
    const std::string label = LabelOf(*reward);
    if (!label.empty()) lines.push_back(ItemLine(label, reward->count));
  }
  for (const KeEquipItemSnapshot& equip : changes.EquipChanges) {
    if (!equip.IsNew) continue;
    const auto isCopy = [&](const KeEquipItemSnapshot& other) { return other.Id == equip.Id && !other.IsNew; };
    // A new piece of id 7 beside two changes of id 7 that are not new reads as 3. Two new pieces
    // of one id still get a line each.
    const std::int64_t copies = countCopies ? std::ranges::count_if(changes.EquipChanges, isCopy) : 0;
    lines.push_back(ItemLine(NameOf(KeTableManager::Instance().ItemEquip()[equip.Id]), copies + 1));
  }
  if (const int gain = changes.GuildContribute.PlusDelta()) lines.push_back(GetString(kTextContributionGained, gain));
  return lines;
}

// This is the level held now. VipLvExp only records the new level, so before Apply the old one
// would be told.
int VipLevel() { return KeDataManager::Instance().User->VipLv.Value(); }

}  // namespace

List<Ref<RwdItemProto>> KeUserDataChangeset::GenerateRwdItems(bool bGrouping) const {
  // Stacks are summed by id either way; bGrouping bears on equipment alone.
  return Rewards(*this, true, bGrouping);
}

List<Ref<RwdItemProto>> KeUserDataChangeset::GenerateRwdItemsForceExpand() const {
  // Only stacks and equipment are split up. PlusDelta has already totalled each currency and
  // token.
  return Rewards(*this, false, false);
}

List<RwdOverrideItem> KeUserDataChangeset::GenerateRwdOverrideItems() const {
  List<RwdOverrideItem> items;
  const auto add = [&](RwdTypeOverride type, const UserDataIntFieldChangeset& field) {
    // Before Apply, a field needs a recorded change to be listed. A loss is enough for that, and
    // gives a count of 0.
    if (m_isApplied || !field.Changes.empty()) items.push_back({.rwdOverride_type = type, .count = field.PlusDelta()});
  };
  add(RwdTypeOverride::Guild_Contribute, GuildContribute);
  add(RwdTypeOverride::Guild_Crystal, GuildCrystal);
  add(RwdTypeOverride::Guild_Point, GuildPoint);
  return items;
}

KeUserDataChangeset::Self KeUserDataChangeset::DrawPlusDeltaMessages(bool isGrouping) {
  const bool hasVipLevel = VipLvChanges.PlusDelta() > 0;
  KeDataEvents::Gains gains{.lines = GainLines(*this, isGrouping, true)};
  if (hasVipLevel) {
    gains.vipLevel = VipLevel();
    // The text goes out as it stands, with the level beside it; GetPlusDeltaMessages formats the
    // two into one string instead.
    gains.vipLine = GetString(kTextVipLevelReached);
  }
  // A set that gained nothing worth a line raises no event.
  if (hasVipLevel || !gains.lines.empty()) KeDataManager::Instance().Events->GainsToTell.OnNext(std::move(gains));
  return shared_from_this();
}

KeUserDataChangeset::Self KeUserDataChangeset::DrawVipLevelMessage() {
  if (VipLvChanges.PlusDelta() <= 0) return shared_from_this();
  KeDataManager::Instance().Events->GainsToTell.OnNext(
      KeDataEvents::Gains{.vipLevel = VipLevel(), .vipLine = GetString(kTextVipLevelReached)});
  return shared_from_this();
}

std::string KeUserDataChangeset::GetPlusDeltaMessages() const {
  // A VIP level reached takes the place of every other gain.
  if (VipLvChanges.PlusDelta() > 0) return Format(GetString(kTextVipLevelReached), VipLevel());
  const List<std::string> lines = GainLines(*this, false, false);
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace kest
