/*
 * Changes what an account holds and records each reported change on the call for the client.
 * Grant, Spend and Charge go through Add, which picks the currency or the kind of stack; Move then
 * checks and applies the signed amount. Equipment takes its own path, since each piece is a record
 * with rolled options and not a count. Guild points, crystal and contributions use Move as well,
 * but hand their changes back to the caller. The daily token refills write the counts directly and
 * record nothing.
 */
#include "server/server_rules/holdings.h"

#include <limits>

#include "engine/text/random.h"
#include "protocol/battle_guild/guild.h"
#include "server/events.h"
#include "shared_rules/daily_tickets.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_rows.h"

namespace kest::server {
namespace {

// Far enough below the wire's limits for the client to add two balances up.
constexpr std::int64_t kMaxCount = 999'999'999;
constexpr std::int64_t kMaxGold = 999'999'999'999'999;
// Bounds the loop in Grant, where each piece is rolled, stored and reported on its own.
constexpr int kMaxEquipsAtOnce = 1000;

// Moves a balance, and gives by how much.
template <class Number>
Number Move(Number& balance, std::int64_t delta, KTResult whenShort, std::int64_t limit = kMaxCount) {
  // A cost larger than the balance is refused before the balance is touched; a cost of exactly the
  // balance leaves 0.
  Require(delta >= -balance, whenShort);
  // The limit cuts gains and never costs. With a balance of 999,999,990 and a limit of
  // 999,999,999, a gain of 25 moves 9. The max with 0 keeps a balance that is already above its
  // limit from being lowered by a gain.
  const auto moved = static_cast<Number>(std::min(delta, std::max<std::int64_t>(limit - balance, 0)));
  balance += moved;
  return moved;
}

// One kind of stacked item: where an account keeps it, and how a change of it travels.
template <class Stack, class Change>
struct StackKind {
  // Pointers to members, so that the same Count and Add serve each kind of stack whatever its
  // list, key and change field are called.
  List<Ref<Stack>> Account::* list;
  int Stack::* key;
  Ref<Change> ItemChangeBaseProto::* member;
  KTResult whenUnknown;
  KTResult whenShort;

  int Count(const Reading& call, int id) const {
    const Ref<Stack> stack = FindBy(call.account.*list, key, id);
    // Add removes a stack that reaches 0, so a missing stack is the normal form of having none.
    return stack ? stack->count : 0;
  }

  void Add(Call& call, const KeTable& table, int id, std::int64_t delta) const {
    // Checked before FindOrAdd, so that an unknown id never creates a stack.
    Require(table.Has(id), whenUnknown);
    const Ref<Stack> stack = FindOrAdd(call.account.*list, key, id);
    ItemChangeBaseProto change;
    // Braces evaluate from left to right, so Move has already changed the count when the last
    // field reads it. Taking 3 from a stack of 10 gives a change of -3 and a new count of 7.
    // Swapping the two would report the old count.
    change.*member = Share(Change{id, Move(stack->count, delta, whenShort), stack->count});
    call.AddChange(std::move(change));
    // The change above has been recorded by now, so the client still hears of the count of 0.
    if (stack->count == 0) (call.account.*list).Remove(stack);
  }
};

constexpr StackKind<MaterialProto, MaterialChangeProto> kMaterials{&Account::materials, &MaterialProto::material_id,
                                                                   &ItemChangeBaseProto::material_change,
                                                                   KTResult::BadMaterialMetaId, KTResult::NeedMaterial};
constexpr StackKind<JewelProto, JewelChangeProto> kJewels{&Account::jewels, &JewelProto::jewel_id,
                                                          &ItemChangeBaseProto::jewel_change, KTResult::BadJewelMetaId,
                                                          KTResult::NeedJewel};
constexpr StackKind<EquipPieceProto, EquipPieceChangeProto> kEquipPieces{
    &Account::equip_pieces, &EquipPieceProto::equip_piece_id, &ItemChangeBaseProto::equip_piece_change,
    KTResult::BadEquipPieceMetaId, KTResult::NeedEquipPiece};
constexpr StackKind<CharPieceProto, CharPieceChangeProto> kCharPieces{
    &Account::char_pieces, &CharPieceProto::char_piece_id, &ItemChangeBaseProto::char_piece_change,
    KTResult::BadCharPieceMetaId, KTResult::NeedCharPiece};
constexpr StackKind<TokenProto, TokenChangeProto> kTokens{&Account::tokens, &TokenProto::token_id,
                                                          &ItemChangeBaseProto::token_change, KTResult::BadTokenId,
                                                          KTResult::NeedToken};

// The one entry for signed changes of currencies and stacks. Gains and costs differ in sign alone,
// and the refusal for a short balance is chosen here by type.
void Add(Call& call, RwdType type, int id, std::int64_t delta) {
  // A zero records no change, and it returns before the type or the id is looked at.
  if (delta == 0) return;
  UserProto& user = call.user;
  switch (type) {
    case RwdType::DiaFree:
      // As in StackKind::Add, the order inside the braces matters: first what moved, then the
      // balance after it.
      return call.AddChange(
          {.dia_free_change = Share(DiaFreeChangeProto{Move(user.dia_free, delta, KTResult::NeedDia), user.dia_free})});
    case RwdType::DiaPaid:
      return call.AddChange(
          {.dia_paid_change = Share(DiaPaidChangeProto{Move(user.dia, delta, KTResult::NeedDia), user.dia})});
    case RwdType::GoldFree:
      return call.AddChange({.gold_free_change = Share(GoldFreeChangeProto{
                                 Move(user.gold_free, delta, KTResult::NeedGold, kMaxGold), user.gold_free})});
    case RwdType::Material: return kMaterials.Add(call, call.tables.ItemMat(), id, delta);
    case RwdType::Jewel: return kJewels.Add(call, call.tables.ItemJewel(), id, delta);
    case RwdType::EquipPiece: return kEquipPieces.Add(call, call.tables.ItemPieceEquip(), id, delta);
    case RwdType::CharPiece: return kCharPieces.Add(call, call.tables.ItemPieceChar(), id, delta);
    // Equipment ends here as well, which is why Spend cannot take it and Grant handles it before
    // calling Add.
    default: Refuse(KTResult::KTR_INVALID_REWARD_TYPE);
  }
}

int TokenIdOf(const Reading& call, TokenType type) { return call.tables.ItemToken().GetIdByType(type); }

void AddToken(Call& call, TokenType type, int delta) {
  // A zero count returns without a change, as it does for the other holdings.
  if (delta != 0) kTokens.Add(call, call.tables.ItemToken(), call.tables.ItemToken().GetIdByType(type), delta);
}

}  // namespace

std::int64_t CountOf(const Reading& call, RwdType type, int id) {
  switch (type) {
    case RwdType::DiaFree: return call.user.dia_free;
    case RwdType::DiaPaid: return call.user.dia;
    case RwdType::GoldFree: return call.user.gold_free;
    case RwdType::Material: return kMaterials.Count(call, id);
    case RwdType::Jewel: return kJewels.Count(call, id);
    case RwdType::EquipPiece: return kEquipPieces.Count(call, id);
    case RwdType::CharPiece: return kCharPieces.Count(call, id);
    case RwdType::Equip:
      // Equipment has no stored count, so the pieces whose equip_id is the asked row are counted
      // one by one.
      return std::ranges::count(call.ReadEquips(), id, [](const auto& equip) { return equip->equip_id; });
    // A type that is not held here counts as 0, where Add would refuse it.
    default: return 0;
  }
}

void Grant(Call& call, RwdType type, int id, std::int64_t count) {
  Require(count >= 0, KTResult::BadCount);
  if (type == RwdType::Equip) {
    // Tested before the loop, so that too large a count grants nothing at all.
    Require(count <= kMaxEquipsAtOnce, KTResult::BadCount);
    while (count-- > 0) GrantEquip(call, id);
    return;
  }
  Add(call, type, id, count);
  // Progress takes the count that was granted, also when the balance stopped at its limit.
  if (type == RwdType::GoldFree) call.Raise(Progress{AchieveMissionType::AMT_GOLD_GET_COUNT, count});
  if (type == RwdType::Jewel) call.Raise(Progress{AchieveMissionType::AMT_JEWEL_GET_COUNT, count});
}

void Spend(Call& call, RwdType type, int id, std::int64_t count) {
  // A negative count would turn into a gain at the minus sign below.
  Require(count >= 0, KTResult::BadCount);
  Add(call, type, id, -count);
  // Raised after Add, so a refused cost makes no progress.
  if (type == RwdType::GoldFree) call.Raise(Progress{AchieveMissionType::AMT_GOLD_USE_COUNT, count});
}

void Charge(Call& call, CostType type, std::int64_t amount, int materialId) {
  switch (type) {
    case CostType::DiaFreeFirst: {
      // Free diamonds go first and paid ones cover the rest: a price of 300 with 120 free spends
      // 120 free and 180 paid. If the free ones suffice, the second Spend is of 0 and leaves no
      // change. A negative amount stays negative through min and is refused by the first Spend.
      const auto free = std::min<std::int64_t>(amount, call.user.dia_free);
      Spend(call, RwdType::DiaFree, 0, free);
      return Spend(call, RwdType::DiaPaid, 0, amount - free);
    }
    case CostType::DiaPaidOnly: return Spend(call, RwdType::DiaPaid, 0, amount);
    case CostType::Gold: return Spend(call, RwdType::GoldFree, 0, amount);
    case CostType::Material: return Spend(call, RwdType::Material, materialId, amount);
    default: Refuse(KTResult::BadCostType);
  }
}

int TokenCount(const Reading& call, TokenType type) {
  return kTokens.Count(call, call.tables.ItemToken().GetIdByType(type));
}

void GrantToken(Call& call, TokenType type, int count) {
  Require(count >= 0, KTResult::BadCount);
  AddToken(call, type, count);
}

void SpendToken(Call& call, TokenType type, int count) {
  Require(count >= 0, KTResult::BadCount);
  AddToken(call, type, -count);
}

// Both change the counts in place: the client works out the same by itself.
void RefillTokens(Call& call) {
  for (const TokenType type : kDailyTicketTypes) {
    const int allowance = DailyTickets(call.tables, type, call.user.vip_lv);
    // Tops up and never takes away: with an allowance of 5, a count of 2 becomes 5 and a count of
    // 7 stays.
    if (TokenCount(call, type) >= allowance) continue;
    FindOrAdd(call.account.tokens, &TokenProto::token_id, TokenIdOf(call, type))->count = allowance;
  }
  // Set even when no token needed a refill, as it marks when the day's refill was done.
  call.user.token_refresh_at = call.now;
}

void RaiseTokensForVip(Call& call, int fromVipLv) {
  for (const TokenType type : kDailyTicketTypes) {
    // The new level is read from the user, so vip_lv must be raised before this is called. The
    // rise is added to what is left: 2 tokens and a rise of 3 make 5, and those already used stay
    // used.
    const int raise = TicketsOfVipRise(call.tables, type, fromVipLv, call.user.vip_lv);
    if (raise > 0) FindOrAdd(call.account.tokens, &TokenProto::token_id, TokenIdOf(call, type))->count += raise;
  }
}

Ref<EquipProto> GrantEquip(Call& call, int equipId) {
  const auto equip =
      Share(EquipProto{.equip_id = equipId, .equip_idx = call.NewIdx(), .options = RollEquipOptions(call, equipId)});
  call.AddEquip(equip);
  ReportEquip(call, equip);
  return equip;
}

Ref<EquipProto> NeedEquip(Call& call, std::string_view idx) { return Need(call.Equip(idx), KTResult::BadEquipIdx); }

void ReportEquip(Call& call, const Ref<EquipProto>& equip) {
  call.AddChange({.equip_change_add = Share(EquipChangeAddProto{equip})});
}

void RemoveEquip(Call& call, std::string_view idx) {
  // This reference keeps the piece, so that its idx can still be reported after it has left the
  // account.
  const Ref<EquipProto> equip = NeedEquip(call, idx);
  Require(equip->equip_char_id == 0, KTResult::KTR_ITEM_ALREADY_EQUIP);
  call.RemoveEquip(idx);
  call.AddChange({.equip_change_remove = Share(EquipChangeRemoveProto{equip->equip_idx})});
}

List<Ref<EquipOptionProto>> RollEquipOptions(const Reading& call, int equipId) {
  const int grade = Need(call.tables.ItemEquip()[equipId], KTResult::BadEquipMetaId)->Grade;
  // The piece's row gives its grade, and the row of that grade gives how many options it starts
  // with.
  const int count = Need(call.tables.ItemEquipGrade()[grade], KTResult::BadMetaData)->MainStatNum;
  return RollEquipOptions(call, equipId, count, {});
}

List<Ref<EquipOptionProto>> RollEquipOptions(const Reading& call, int equipId, int count,
                                             const List<Ref<EquipOptionProto>>& held) {
  using enum EquipOptType;
  const int grade = Need(call.tables.ItemEquip()[equipId], KTResult::BadEquipMetaId)->Grade;
  List<EquipOptType> kinds;
  for (const auto kind : {EOT_STR, EOT_DEX, EOT_WIS, EOT_VIT}) {
    if (!FindBy(held, &EquipOptionProto::opt, kind)) kinds.push_back(kind);
  }
  // Shuffling the kinds that are free and taking the first few gives random options with no kind
  // twice. With STR held and a count of 2, two of DEX, WIS and VIT are chosen.
  Random::Shuffle(kinds);
  List<Ref<EquipOptionProto>> options;
  for (int i = 0; i < std::min(count, kinds.Count()); ++i) {
    // The 1 is added because Range leaves out its upper end: grade 4 rolls from 4 to 12.
    options.push_back(Share(EquipOptionProto{kinds[i], Random::Range(grade, grade * kOptionValuePerGrade + 1)}));
  }
  return options;
}

bool HasEquipRoom(const Reading& call, int count) {
  const int slots = Need(call.tables.InvenEquSlot()[call.user.equip_slot_id], KTResult::BadMetaData)->Slot;
  // Room for exactly the count is enough: with 50 slots and 48 pieces in the bag, 2 fit and 3 do
  // not.
  return call.EquipsInBag() + count <= slots;
}

void RequireEquipRoom(const Reading& call, int count) {
  Require(HasEquipRoom(call, count), KTResult::NeedEquipInvenSlot);
}

List<Ref<GuildChangeBaseProto>> ChangeGuild(Call& call, int point, int crystal) {
  const Ref<GuildProto> guild = call.account.guild;
  // Without a guild both amounts must be gains; one cost among them is enough to refuse.
  Require(guild || (point >= 0 && crystal >= 0), KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
  if (!guild) return {};

  GuildChangeBaseProto change;
  if (point != 0) {
    change.guild_change_point = Share(
        GuildChangePointProto{Move(guild->guild_point, point, KTResult::KTR_GUILD_POINT_NEED), guild->guild_point});
  }
  if (crystal != 0) {
    change.guild_change_crystal = Share(GuildChangeCrystalProto{
        Move(guild->guild_crystal, crystal, KTResult::KTR_GUILD_CRYSTAL_NEED), guild->guild_crystal});
  }
  // Both amounts travel in a single entry, where an amount of 0 leaves its part unset.
  return {Share(std::move(change))};
}

List<Ref<GuildMemberChangeBaseProto>> Contribute(Call& call, int amount) {
  const Ref<GuildMemberProto> member = call.account.guild_member;
  // Follows ChangeGuild: outside a guild a gain is dropped and a loss is refused.
  Require(member || amount >= 0, KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
  if (!member) return {};
  return {Share(GuildMemberChangeBaseProto{Share(
      GuildMemberChangeContributeProto{Move(member->contribute, amount, KTResult::BadCount), member->contribute})})};
}

// Guild experience raises its level, and with it the room for members.
void GrowGuild(Call& call, std::int64_t exp) {
  const auto guild = Need(call.account.guild, KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
  std::int64_t total = guild->guild_exp + exp;
  const int before = guild->guild_lv;
  // One gain can climb several levels, and each climb pays that level's Exp from the total. If two
  // levels ask 100 and 200, a total of 350 climbs both and leaves 50 towards the next.
  while (const auto level = call.tables.GuildLv()[guild->guild_lv]) {
    const auto next = call.tables.GuildLv()[guild->guild_lv + 1];
    // Stops at the last row, and at a level whose Exp is 0 or less, which would otherwise be
    // climbed without paying anything.
    if (!next || level->Exp <= 0 || total < level->Exp) break;
    total -= level->Exp;
    guild->guild_lv = next->Id;
    guild->max_member_cnt = next->Member;
  }
  // At the last level nothing is paid off and the total keeps growing, so it is held within what
  // an int can carry.
  guild->guild_exp = static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
  // Raised once after the loop, however many levels were climbed.
  if (guild->guild_lv != before) call.Raise(GuildNews{GuildNews::Kind::LevelUp});
}

}  // namespace kest::server
