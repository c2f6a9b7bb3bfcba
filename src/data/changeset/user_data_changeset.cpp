/*
 * Records what a server response changes, then adds it to the data of the player and the guild.
 * The recording methods append to the change lists and return the same object, so that calls can
 * be chained; Apply then goes through those lists. Absolute values are turned into deltas against
 * what the player holds at that moment, so they must be recorded before Apply. Recording may
 * switch HasPlusDelta on, and nothing here switches it off.
 */
#include "data/changeset/user_data_changeset.h"

#include "core/define/analytics_events.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "protocol/core/change.h"
#include "shared_rules/daily_tickets.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using Self = KeUserDataChangeset::Self;

template <class T>
void AddTo(ReactiveProperty<T>& field, const UserDataFieldChangeset<T>& changes) {
  // Gains and losses go in as one sum, which stops at the limits of T instead of wrapping round.
  field.Set(SaturatingAdd(field.Value(), changes.Delta()));
}

// The experience that fills the level `from`, and every level between it and `to`.
WideInt VipExpOfLevelsLeft(int from, int to) {
  WideInt exp = 0;
  for (const auto& row : KeTableManager::Instance().Vip()) {
    // From level 3 to 6 this adds the rows 3, 4 and 5. The row of the level reached stays out, as
    // the experience held within it is counted by the caller.
    if (row->Id == from || (row->Id > from && row->Id < to)) exp += row->Exp;
  }
  return exp;
}

}  // namespace

template <class T>
void KeUserDataChangeset::Record(UserDataFieldChangeset<T>& field, T delta, T count) {
  field.AddDelta(delta, count);
  HasPlusDelta |= delta > 0;
}

void KeUserDataChangeset::Record(List<KeStackableItemDiff>& diffs, const KeTable& table, KeStackableItemDiff diff) {
  // An unknown id is dropped before it can reach the list or the flag, so later steps can look up
  // its row.
  if (!IsKnownId(table, diff.Id, "item")) return;
  diffs.push_back(diff);
  HasPlusDelta |= diff.Delta > 0;
}

void KeUserDataChangeset::RecordToken(const TokenChangeProto& token) {
  const auto& tokens = KeTableManager::Instance().ItemToken();
  // This must come first, as the next line reads the token's row for its type.
  if (!IsKnownId(tokens, token.token_id, "token")) return;
  Record(TokenChangesOf(tokens[token.token_id]->Type), token.delta, token.count);
}

KeUserDataChangeset::TokenChange& KeUserDataChangeset::TokenChangeOf(TokenType type) {
  const auto known = std::ranges::find(TokenChanges, type, &TokenChange::type);
  // The reference points into TokenChanges, so use it before another type is added, which may move
  // the entries.
  return known != TokenChanges.end() ? *known : TokenChanges.emplace_back(TokenChange{.type = type});
}

UserDataIntFieldChangeset& KeUserDataChangeset::TokenChangesOf(TokenType type) { return TokenChangeOf(type).changes; }

Self KeUserDataChangeset::Add(const List<Ref<ItemChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) Add(change);
  return shared_from_this();
}

Self KeUserDataChangeset::Add(const List<Ref<GuildChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) Add(change);
  return shared_from_this();
}

Self KeUserDataChangeset::Add(const List<Ref<GuildMemberChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) Add(change);
  return shared_from_this();
}

Self KeUserDataChangeset::Add(Ref<ItemChangeBaseProto> change) {
  if (!change) return shared_from_this();

  const auto& tables = KeTableManager::Instance();
  // One record may carry several kinds of change, so each is tested by itself and none excludes
  // another.
  if (const auto dia = change->dia_paid_change) Record(DiaPaidChanges, dia->delta, dia->dia_paid);
  if (const auto dia = change->dia_free_change) Record(DiaFreeChanges, dia->delta, dia->dia_free);
  if (const auto gold = change->gold_free_change) Record(GoldFreeChanges, gold->delta, gold->gold_free);
  if (const auto piece = change->char_piece_change) {
    Record(CharPieceChanges, tables.ItemPieceChar(), {piece->char_piece_id, piece->delta, piece->count});
  }
  if (const auto piece = change->equip_piece_change) {
    Record(EquipPieceChanges, tables.ItemPieceEquip(), {piece->equip_piece_id, piece->delta, piece->count});
  }
  if (const auto jewel = change->jewel_change) {
    Record(JewelChanges, tables.ItemJewel(), {jewel->jewel_id, jewel->delta, jewel->count});
  }
  if (const auto material = change->material_change) {
    Record(MaterialChanges, tables.ItemMat(), {material->material_id, material->delta, material->count});
  }
  if (change->token_change) RecordToken(*change->token_change);
  // The addition goes before the removal, so that RemoveEquip can find a piece that the same
  // record added.
  if (change->equip_change_add) {
    AddEquip(change->equip_change_add->equip);
    HasPlusDelta = true;
  }
  if (change->equip_change_remove) RemoveEquip(change->equip_change_remove->equip_idx);
  return shared_from_this();
}

Self KeUserDataChangeset::Add(Ref<GuildChangeBaseProto> change) {
  if (!change) return shared_from_this();
  if (const auto point = change->guild_change_point) Record(GuildPoint, point->delta, point->guild_point);
  if (const auto crystal = change->guild_change_crystal) Record(GuildCrystal, crystal->delta, crystal->guild_crystal);
  return shared_from_this();
}

Self KeUserDataChangeset::Add(Ref<GuildMemberChangeBaseProto> change) {
  const auto contribution = change ? change->guild_member_change_contribute : nullptr;
  if (contribution) Record(GuildContribute, contribution->delta, contribution->contribute);
  return shared_from_this();
}

Self KeUserDataChangeset::VipLvExp(int vipLv, int vipExp) {
  const auto user = KeDataManager::Instance().User;
  const int level = user->VipLv.Value();
  // Level 3 needs 100 and the player holds 40 of it. On reaching level 4 with 10, this gives 10 -
  // 40 = -30, and the 100 of level 3 added below makes it a gain of 70.
  WideInt gainedExp = WideInt{vipExp} - user->VipExp.Value();
  if (vipLv != level) {
    VipLvChanges.ReachDelta(WideInt{vipLv} - level);
    gainedExp += VipExpOfLevelsLeft(level, vipLv);
    // The server raised today's tickets with the level, and tells no more than the level. The raise is no gain of
    // the answer, so it is not listed among its rewards.
    for (const TokenType type : kTicketTypes) {
      const int raise = TicketsOfVipRise(KeTableManager::Instance(), type, level, vipLv);
      // A level that brings no more tickets, or a fall in level, leaves the token unlisted.
      if (raise <= 0) continue;
      TokenChange& token = TokenChangeOf(type);
      token.changes.AddDelta(raise);
      // The raise is kept twice: among the changes, so that Apply adds it, and here, so that the
      // rewards can subtract it.
      token.vipRaise += raise;
    }
  }
  VipExpChanges.ReachDelta(gainedExp);
  HasPlusDelta |= VipLvChanges.PlusDelta() > 0 || VipExpChanges.PlusDelta() > 0;
  // Apply cannot do this with VipExpChanges, which holds the gain across levels: in the example
  // above the stored value goes from 40 to 10 while the gain is 70.
  user->VipExp.Set(vipExp);
  return shared_from_this();
}

Self KeUserDataChangeset::FastHuntCount(std::optional<int> count) {
  if (count) {
    const int held = KeDataManager::Instance().User->FastHuntCount.Value();
    // ReachDelta allows for what the set already holds: with 3 held, +2 recorded and a count of
    // 10, it adds 5, and Apply arrives at 10. HasPlusDelta stays as it was, since this goes past
    // Record.
    TokenChangesOf(TokenType::FastHunt).ReachDelta(WideInt{*count} - held);
  }
  return shared_from_this();
}

Self KeUserDataChangeset::Equip(Ref<EquipProto> equip) {
  AddEquip(equip);
  return shared_from_this();
}

Self KeUserDataChangeset::Equip(const List<Ref<EquipProto>>& equips) {
  for (const auto& equip : equips) AddEquip(equip);
  return shared_from_this();
}

void KeUserDataChangeset::AddEquip(const Ref<EquipProto>& equip) {
  if (!equip || !IsKnownId(KeTableManager::Instance().ItemEquip(), equip->equip_id, "equipment")) return;

  // What follows a removal, of whichever piece, counts as new again.
  bool isNew = !KeDataManager::Instance().Equip->Get(equip->equip_idx);
  // The last entry that matters decides, so the loop runs to the end. A piece added twice is new
  // the first time and not the second.
  for (const KeEquipItemSnapshot& earlier : EquipChanges) {
    if (!earlier.Proto) {
      isNew = true;
    } else if (earlier.Idx == equip->equip_idx) {
      isNew = false;
    }
  }
  EquipChanges.push_back({.Idx = equip->equip_idx, .Id = equip->equip_id, .Proto = equip, .IsNew = isNew});
}

void KeUserDataChangeset::RemoveEquip(const std::string& idx) {
  if (const auto held = KeDataManager::Instance().Equip->Get(idx)) {
    // The entry has no Proto, which is what marks it as a removal. The id comes from the held
    // piece, as the caller knows only the index.
    return EquipChanges.push_back({.Idx = idx, .Id = held->Id});
  }
  // A piece not held may have been added earlier in this set. Searching from the end finds its
  // latest entry; if that is a removal, or there is none, nothing is recorded.
  const auto last = std::ranges::find(EquipChanges.rbegin(), EquipChanges.rend(), idx, &KeEquipItemSnapshot::Idx);
  if (last != EquipChanges.rend() && last->Proto) EquipChanges.push_back({.Idx = idx, .Id = last->Id});
}

Self KeUserDataChangeset::Apply() {
  KeDataManager& data = KeDataManager::Instance();
  const auto user = data.User;

  AddTo(user->DiaPaid, DiaPaidChanges);
  AddTo(user->DiaFree, DiaFreeChanges);
  AddTo(user->GoldFree, GoldFreeChanges);
  for (const TokenChange& token : TokenChanges) {
    // A token type for which the user has no counter is passed over.
    if (auto* count = user->Ticket(token.type)) AddTo(*count, token.changes);
  }
  AddTo(user->VipLv, VipLvChanges);
  // This follows the addition above, so the event carries the new level.
  if (VipLvChanges.Delta() > 0)
    data.UserExperienceEvent(KeDefine::VH_EVENT_VIP_LEVEL, std::to_string(user->VipLv.Value()));

  data.Material->UpdateDelta(MaterialChanges);
  data.Jewel->UpdateDelta(JewelChanges);
  data.EquipPiece->UpdateDelta(EquipPieceChanges);
  data.CharPiece->UpdateDelta(CharPieceChanges);
  if (!EquipChanges.empty()) data.Equip->Update(EquipChanges);

  AddTo(data.Guild->Point, GuildPoint);
  AddTo(user->GuildContribute, GuildContribute);
  AddTo(data.Guild->Crystal, GuildCrystal);
  const bool guildChanged =
      !GuildPoint.Changes.empty() || !GuildContribute.Changes.empty() || !GuildCrystal.Changes.empty();
  // Raised once, after all three values are set, so that listeners find them complete.
  if (guildChanged) data.Events->GuildChanged.OnNext();
  // From here on GenerateRwdOverrideItems lists all its entries.
  m_isApplied = true;
  return shared_from_this();
}

}  // namespace kest
