/*
 * Checks how a list of item changes is summed, applied to the user's data and turned into rewards
 * and messages. Small builders make the entries, Record makes a changeset from them without
 * applying it, and Apply does both. The tests then read the values in the data, the order of the
 * notices it sends, or the lists that the changeset generates. The expected totals build on what
 * the logged-in user starts with, such as 600 diamonds.
 */
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "data/zones.h"
#include "protocol/core/change.h"
#include "support/expected_errors.h"
#include "support/window_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"

namespace kest::test {
namespace {

using testing::ElementsAre;
using Change = Ref<ItemChangeBaseProto>;
using Changes = List<Change>;

// Like the builders below, it fills one field of the entry and leaves the rest unset; the field
// that is present tells the kind of change.
Change Dia(int delta) { return Share(ItemChangeBaseProto{.dia_free_change = Share(DiaFreeChangeProto{delta})}); }
Change PaidDia(int delta) { return Share(ItemChangeBaseProto{.dia_paid_change = Share(DiaPaidChangeProto{delta})}); }
Change Gold(std::int64_t delta) {
  return Share(ItemChangeBaseProto{.gold_free_change = Share(GoldFreeChangeProto{delta})});
}
Change Material(int id, int delta) {
  return Share(ItemChangeBaseProto{.material_change = Share(MaterialChangeProto{id, delta})});
}
Change Jewel(int id, int delta) {
  return Share(ItemChangeBaseProto{.jewel_change = Share(JewelChangeProto{id, delta})});
}
Change EquipPiece(int id, int delta) {
  return Share(ItemChangeBaseProto{.equip_piece_change = Share(EquipPieceChangeProto{id, delta})});
}
Change CharPiece(int id, int delta) {
  return Share(ItemChangeBaseProto{.char_piece_change = Share(CharPieceChangeProto{id, delta})});
}
Change Token(int id, int delta) {
  return Share(ItemChangeBaseProto{.token_change = Share(TokenChangeProto{id, delta})});
}
Change Remove(const char* idx) {
  return Share(ItemChangeBaseProto{.equip_change_remove = Share(EquipChangeRemoveProto{idx})});
}
Change Add(int id, const char* idx, int enchant = 0) {
  const auto equip = Share(EquipProto{.equip_id = id, .equip_idx = idx, .enchant = enchant});
  return Share(ItemChangeBaseProto{.equip_change_add = Share(EquipChangeAddProto{equip})});
}

Ref<KeUserDataChangeset> Record(const Changes& changes) { return KeUserDataChangeset::New(changes); }
Ref<KeUserDataChangeset> Apply(const Changes& changes) { return Record(changes)->Apply(); }

// Turns a reward into a line such as "Material 2 x8", so that whole lists can be compared, order
// included.
List<std::string> Describe(const List<Ref<RwdItemProto>>& rewards) {
  List<std::string> lines;
  for (const auto& reward : rewards)
    lines.push_back(Format("{0} {1} x{2}", reward->rwd_type, reward->meta_id, reward->count));
  return lines;
}

class Changeset : public ZonesTest {
 protected:
  Changeset() { LogIn(login); }
};

TEST_F(Changeset, AppliesTheSumsInAFixedOrderAndOnlyWhenAsked) {
  List<std::string> heard;
  const auto listen = [&](const auto& field, const char* name) {
    // A field sends its current value on subscription. Skipping that one leaves the real changes
    // in heard.
    field.AsObservable().Skip(1).Subscribe([&heard, name] { heard.push_back(name); });
  };
  listen(data.User->DiaTotal, "diamonds");
  listen(data.User->GoldTotal, "gold");
  listen(data.User->BossTicket, "ticket");
  listen(data.Material->UpdatedAt, "material");
  listen(data.Jewel->UpdatedAt, "jewel");
  listen(data.EquipPiece->UpdatedAt, "equipment piece");
  listen(data.CharPiece->UpdatedAt, "character piece");
  listen(data.Equip->UpdatedAt, "equipment");

  // The entries come in nearly the reverse of the order in which they must be applied. Both
  // diamond entries become one step of 100 - 30 = 70 with a single notice. Materials are summed by
  // id, 5 - 2 = 3 for the first, and give one notice for each of the two ids.
  const auto changes = Record({Add(101, "a"), CharPiece(1001, 1), EquipPiece(1, 1), Jewel(101, 1), Material(1, 5),
                               Material(2, 1), Material(1, -2), Token(21, 2), Gold(-1), Dia(100), Dia(-30)});
  EXPECT_TRUE(heard.empty());
  changes->Apply();

  EXPECT_THAT(heard, ElementsAre("diamonds", "gold", "ticket", "material", "material", "jewel", "equipment piece",
                                 "character piece", "equipment"));
  EXPECT_EQ(data.User->DiaTotal.Value(), 670);
  EXPECT_EQ(data.Material->GetCount(1), 3);
  // Gains are counted alone: 100, not the net 70.
  EXPECT_EQ(changes->DiaTotalPlusDelta(), 100);
  EXPECT_TRUE(changes->HasPlusDelta);
  EXPECT_FALSE(Apply({Dia(-5), Material(1, -1), Remove("a")})->HasPlusDelta);
}

TEST_F(Changeset, StacksAreEditedInPlaceAndLeaveAtZero) {
  // Material 3 adds up to 0 and material 4 would start below zero, so neither gets a stack.
  Apply({Material(1, 4), Material(2, 1), Material(3, 2), Material(3, -2), Material(4, -1)});
  ASSERT_EQ(data.Material->Items.Count(), 2);
  // Kept across the next change to show that the stack is edited in place: it reads 0 even after
  // it has left the list.
  const auto held = data.Material->Get(1);

  Apply({Material(1, -4), Material(2, -2)});
  EXPECT_EQ(held->Count.Value(), 0);
  EXPECT_FALSE(data.Material->Get(1));
  // A stack leaves at exactly zero; 1 - 2 = -1 is kept.
  EXPECT_EQ(data.Material->GetCount(2), -1);
}

TEST_F(Changeset, TellsNewEquipmentFromHeld) {
  Apply({Add(101, "held"), Add(101, "sold")});
  const auto held = data.Equip->Get("held");

  // Newness is judged by the data and the earlier entries together, so the first Add of "new"
  // gives 1 and the second 0. Removing "unknown", or "brief" a second time, finds nothing and
  // leaves no snapshot, which makes six out of eight entries.
  const auto changes = Apply({Add(101, "held", 3), Add(102, "new"), Add(102, "new"), Remove("unknown"),
                              Add(103, "brief"), Remove("brief"), Remove("brief"), Remove("sold")});
  List<int> isNew;
  for (const auto& snapshot : changes->EquipChanges) isNew.push_back(snapshot.IsNew);
  EXPECT_THAT(isNew, ElementsAre(0, 1, 0, 1, 0, 0));
  EXPECT_THAT(data.Equip->Items, ElementsAre(held, data.Equip->Get("new")));
  EXPECT_EQ(held->Enchant, 3);
  EXPECT_TRUE(Record({Remove("new"), Add(101, "held")})->EquipChanges.back().IsNew);
}

TEST_F(Changeset, EquippingNeverAddsAPieceAndAbsentListsStay) {
  const auto piece = data.Equip->Update(Share(EquipProto{.equip_id = 101, .equip_idx = "a", .jewels = {101}}));
  // A null list means that the message does not carry the jewels, so the old ones stay. The piece
  // "stranger" is not held and is passed over.
  data.Equip->Update(Share(EquipProto{.equip_id = 101, .equip_idx = "a", .equip_char_id = 1, .jewels = nullptr}),
                     Share(EquipProto{.equip_id = 101, .equip_idx = "stranger"}));
  EXPECT_THAT(data.Equip->Items, ElementsAre(piece));
  EXPECT_EQ(piece->CharId, 1);
  EXPECT_THAT(piece->Jewels, ElementsAre(101));
}

TEST_F(Changeset, BadEntriesAndHugeNumbersDoNotStopTheRest) {
  // A null entry, or an id without a table row, reports an error and is skipped; the entries after
  // it still count.
  ExpectError("null");
  ExpectError("no item 999");
  ExpectError("no token 999");
  ExpectError("no equipment 999");
  // Twice INT32_MAX does not fit an int. Sums and totals stop at the largest value instead of
  // wrapping round to a negative one.
  const auto changes = Apply({nullptr, Material(999, 1), Token(999, 1), Add(999, "x"), Dia(INT32_MAX), Dia(INT32_MAX),
                              Gold(INT64_MAX), Material(1, INT32_MAX), Material(1, INT32_MAX), Jewel(101, 1)});
  // These setters take a new total and work out the difference, and INT32_MIN less a positive
  // count would overflow an int.
  changes->VipLvExp(INT32_MAX, INT32_MIN)->FastHuntCount(INT32_MIN);

  EXPECT_EQ(data.User->DiaTotal.Value(), INT32_MAX);
  EXPECT_EQ(data.User->GoldTotal.Value(), INT64_MAX);
  EXPECT_EQ(data.Material->GetCount(1), INT32_MAX);
  EXPECT_EQ(data.Jewel->GetCount(101), 1);
  EXPECT_EQ(changes->GenerateRwdItems().Count(), 4);
}

TEST_F(Changeset, TurnsAbsoluteValuesIntoDeltas) {
  List<std::string> reported;
  data.Events->UserExperience.Subscribe([&](const auto& event) { reported.push_back(event.key + event.value); });
  data.User->VipLv.Set(2);
  data.User->VipExp.Set(30);
  data.User->FastHuntCount.Set(3);

  const auto changes = Record({Token(31, -1)})->VipLvExp(4, 50)->FastHuntCount(7);
  // Going from level 2 with 30 to level 4 with 50 passes two levels, worth 400 and 1000. With the
  // 50 added and the old 30 taken off, the gain is 1420.
  EXPECT_EQ(changes->VipExpChanges.Delta(), 400 + 1000 + 50 - 30);
  // The experience is written as soon as it is recorded, while the level waits for Apply.
  EXPECT_EQ(data.User->VipExp.Value(), 50);
  EXPECT_EQ(data.User->VipLv.Value(), 2);
  changes->Apply();
  EXPECT_EQ(data.User->VipLv.Value(), 4);
  EXPECT_EQ(data.User->FastHuntCount.Value(), 7);

  // The level stays at 4, so the gain is 60 - 50 = 10 and no second event is reported.
  EXPECT_EQ(KeUserDataChangeset::New()->VipLvExp(4, 60)->Apply()->VipExpChanges.Delta(), 10);
  EXPECT_THAT(reported, ElementsAre("vip_level4"));
}

TEST_F(Changeset, ListsTheGainsAsRewards) {
  Apply({Add(101, "held")});
  // Losses are left out rather than subtracted, so material 2 comes to 5 + 3 = 8, not 6. The piece
  // "held" is already owned, and adding it again is no gain.
  const auto changes = Record({Add(101, "held"), Add(102, "new"), Material(2, 5), Jewel(101, -1), Material(2, 3),
                               Material(2, -2), Token(22, 1), Gold(9), Dia(20), PaidDia(100)});

  EXPECT_THAT(Describe(changes->GenerateRwdItems(true)), ElementsAre("DiaPaid 0 x100", "DiaFree 0 x20", "GoldFree 0 x9",
                                                                     "Unknown 22 x1", "Material 2 x8", "Equip 102 x1"));
  // Unmerged, the two gains of material 2 stay separate, which makes seven rows out of six.
  EXPECT_EQ(changes->GenerateRwdItems(false).Count(), 7);
  // The expanded list also names the piece that was already held.
  EXPECT_THAT(Describe(changes->GenerateRwdItemsForceExpand()),
              testing::IsSupersetOf({"Material 2 x5", "Material 2 x3", "Equip 101 x1"}));
}

TEST_F(Changeset, MovesTheGuildsValues) {
  data.Guild->Crystal.Set(20);
  const auto changes = KeUserDataChangeset::New(
      Share(GuildChangeBaseProto{Share(GuildChangePointProto{10}), Share(GuildChangeCrystalProto{-5})}));
  EXPECT_EQ(changes->GenerateRwdOverrideItems().Count(), 2);
  changes->Apply();

  EXPECT_EQ(data.Guild->Point.Value(), 10);
  EXPECT_EQ(data.Guild->Crystal.Value(), 15);
  List<std::int64_t> counts;
  for (const auto& item : changes->GenerateRwdOverrideItems()) counts.push_back(item.count);
  EXPECT_THAT(counts, ElementsAre(0, 0, 10));
  EXPECT_EQ(changes->GetPlusDeltaMessages(), "");
}

TEST_F(Changeset, TheDailyRefillRaisesTicketsAndLowersNone) {
  data.User->BossTicket.Set(2);
  data.User->PvpTicket.Set(12);
  data.User->TodayGuildLoginRewarded.Set(true);
  EXPECT_FALSE(data.GetRefreshTokenData(TokenType::GoldBuy));
  // Boss tickets are refilled to 5, so a user with 2 lacks 3. GoldBuy has no refill data here.
  EXPECT_EQ(data.GetRefreshTokenData(TokenType::Boss)->delta, 3);

  // VIP level 3 adds 2 to some refills, so boss tickets rise to 7. The 12 PvP tickets are above
  // their refill and must not be cut.
  data.User->VipLv.Set(3);
  At(kBaseMidnight);
  data.TodayRefresh();
  List<int> counts;
  for (const TokenType type : kTicketTypes) counts.push_back(data.User->Ticket(type)->Value());
  EXPECT_THAT(counts, ElementsAre(5 + 2, 12, 3, 3, 3 + 2, 4, 1));
  EXPECT_FALSE(data.User->TodayGuildLoginRewarded.Value());
  // 12 March 2026 is a Thursday, which is 4 when Sunday is 0, and day 71 of the year.
  EXPECT_EQ(data.DayOfWeek, 4);
  EXPECT_EQ(data.TokenRefreshAt, DateTime(2026, 3, 12).DayOfYear());
}

using GainMessages = WindowTest;

TEST_F(GainMessages, ShowALineForEachGain) {
  LogIn().User->VipLv.Set(1);
  const auto& tables = KeTableManager::Instance();
  // Names are read from the tables, so the expected lines follow the texts in use.
  const std::string material = GetString(tables.ItemMat()[1]->Name);
  const std::string jewel = GetString(tables.ItemJewel()[102]->Name);
  const std::string equip = GetString(tables.ItemEquip()[101]->Name);

  Apply({Dia(-1)})->DrawPlusDeltaMessages(true);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Record({Material(1, 2), Material(1, 3)})->GetPlusDeltaMessages(), material + " +2");

  // Passing VIP level 1 is worth 100, and with the 5 on top the line says +105. Free and paid
  // diamonds share one line, 20 + 100, and so do the two entries of material 1, 2 + 3.
  Record({Add(101, "a"), Jewel(102, 1), Material(1, 2), Material(1, 3), Gold(1'234'567), Dia(20), PaidDia(100)})
      ->VipLvExp(2, 5)
      ->Apply()
      ->DrawPlusDeltaMessages(true);
  // Gives the lines time to appear before the texts are read.
  Step(0.5);
  EXPECT_THAT(Texts(), ElementsAre("VIP 2", "Level up!", "VIP EXP +105", "Diamonds +120", "Gold +1,234,567",
                                   material + " +5", jewel + " (Lv. 2) +1", equip + " +1"));
}

}  // namespace
}  // namespace kest::test
