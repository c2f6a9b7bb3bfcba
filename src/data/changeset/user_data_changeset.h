#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/changeset/field_changeset.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "protocol/core/item.h"
#include "protocol/fwd.h"

namespace kest {

class KeTable;

// The guild's gains, which have no reward type.
enum class RwdTypeOverride { None, Guild_Exp, Guild_Point, Guild_Contribute, Guild_Crystal };

struct RwdOverrideItem {
  RwdTypeOverride rwdOverride_type{};
  std::int64_t count = 0;
};

// The one way in which a response changes what the player holds. It records the change lists, applies them together,
// and then tells what was gained:
//
//   const auto changes = KeUserDataChangeset::New(res->change_list)->VipLvExp(res->vip_lv, res->vip_exp)->Apply();
//   if (changes->HasPlusDelta) changes->DrawPlusDeltaMessages(true);
//
// A null entry, or one whose id the tables lack, is logged and left out as it is recorded, so Apply cannot fail
// halfway.
class KeUserDataChangeset : public std::enable_shared_from_this<KeUserDataChangeset> {
 public:
  using Self = Ref<KeUserDataChangeset>;

  struct TokenChange {
    TokenType type{};
    UserDataIntFieldChangeset changes;
    // What a VIP level reached added to today's tickets, among the changes but no gain to tell.
    int vipRaise = 0;
  };

  static Self New() { return MakeRef<KeUserDataChangeset>(); }
  // From anything that Add takes.
  template <class Changes>
  static Self New(const Changes& changes) {
    return New()->Add(changes);
  }

  Self Add(const List<Ref<ItemChangeBaseProto>>& changes);
  Self Add(const List<Ref<GuildChangeBaseProto>>& changes);
  Self Add(const List<Ref<GuildMemberChangeBaseProto>>& changes);
  Self Add(Ref<ItemChangeBaseProto> change);
  Self Add(Ref<GuildChangeBaseProto> change);
  Self Add(Ref<GuildMemberChangeBaseProto> change);
  // These two take absolute values. The VIP experience is stored at once; all else waits for Apply.
  Self VipLvExp(int vipLv, int vipExp);
  Self FastHuntCount(std::optional<int> count);
  // Pieces that a response returns outside its change list. They do not set HasPlusDelta.
  Self Equip(Ref<EquipProto> equip);
  Self Equip(const List<Ref<EquipProto>>& equips);

  // Call it once: every call adds the deltas again.
  Self Apply();

  int DiaTotalPlusDelta() const { return SaturatingAdd(DiaPaidChanges.PlusDelta(), DiaFreeChanges.PlusDelta()); }
  std::int64_t GoldTotalPlusDelta() const { return GoldFreeChanges.PlusDelta(); }

  // The gains as rewards, summed by item. With grouping, only equipment that is new is listed. A token has the type
  // Unknown and its row's id.
  List<Ref<RwdItemProto>> GenerateRwdItems(bool bGrouping = true) const;
  // An entry for every change, and every added piece of equipment.
  List<Ref<RwdItemProto>> GenerateRwdItemsForceExpand() const;
  // Once applied, it has all three of the guild's entries, also those with a count of 0.
  List<RwdOverrideItem> GenerateRwdOverrideItems() const;

  // Shows a line message for each gain. Call it after Apply.
  Self DrawPlusDeltaMessages(bool isGrouping = true);
  // Shows the line message of a VIP level reached, if one was; for windows that show the other gains themselves.
  Self DrawVipLevelMessage();
  // The text of the first gain alone; empty when there is none.
  std::string GetPlusDeltaMessages() const;

  bool HasPlusDelta = false;

  UserDataIntFieldChangeset DiaPaidChanges;
  UserDataIntFieldChangeset DiaFreeChanges;
  UserDataLongFieldChangeset GoldFreeChanges;
  // One for each type, in the order of first appearance.
  List<TokenChange> TokenChanges;
  UserDataIntFieldChangeset VipLvChanges;
  UserDataIntFieldChangeset VipExpChanges;
  List<KeStackableItemDiff> MaterialChanges;
  List<KeStackableItemDiff> JewelChanges;
  List<KeStackableItemDiff> EquipPieceChanges;
  List<KeStackableItemDiff> CharPieceChanges;
  List<KeEquipItemSnapshot> EquipChanges;
  UserDataIntFieldChangeset GuildPoint;
  UserDataIntFieldChangeset GuildContribute;
  UserDataIntFieldChangeset GuildCrystal;

 private:
  template <class T>
  void Record(UserDataFieldChangeset<T>& field, T delta, T count);
  void Record(List<KeStackableItemDiff>& diffs, const KeTable& table, KeStackableItemDiff diff);
  void RecordToken(const TokenChangeProto& token);
  TokenChange& TokenChangeOf(TokenType type);
  UserDataIntFieldChangeset& TokenChangesOf(TokenType type);
  void AddEquip(const Ref<EquipProto>& equip);
  void RemoveEquip(const std::string& idx);

  bool m_isApplied = false;
};

}  // namespace kest
