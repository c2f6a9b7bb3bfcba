/*
 * Runs random batches of trades on the server, applies the changes that each batch reports to the
 * player's KeDataManager, and requires a fresh login to bring the same holdings. Play moves the
 * clock on a day at a time and calls Trade, which edits the account through TradeAtRandom and
 * hands the outcome to the data as a changeset. Holdings turns the data into lines of text, so
 * that the two states can be compared. A separate test logs the demo player in and requires her
 * data to be filled.
 */
#include <gmock/gmock.h>

#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/characters/party_data.h"
#include "data/content/alba_data.h"
#include "data/content/day_dungeon_data.h"
#include "data/content/defense_war_data.h"
#include "data/guild/land_war_data.h"
#include "data/missions/attendance_data.h"
#include "data/missions/mission_data.h"
#include "data/shop/gacha_data.h"
#include "data/shop/package_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "engine/text/format.h"
#include "engine/text/random.h"
#include "support/sample_login.h"
#include "support/server_test.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"

namespace kest::server {
namespace {

using ServerAndData = test::ServerTest;

template <class Table>
int AnyId(const Table& table) {
  // Counts on Range leaving out its upper bound: a table of 5 rows has positions 0 to 4, so 5
  // would be past the end.
  return table.Get(Random::Range(0, table.Count()))->Id;
}

// Gives a copy, as plain auto drops the reference. Some callers pass a temporary array, whose
// elements are gone once the statement ends.
template <class Items>
auto AnyOf(const Items& items) {
  return items[Random::Range(0, static_cast<int>(std::size(items)))];
}

// Spends a little, all that is held, or one too many.
void SpendSome(Call& call, RwdType type, int id) {
  const std::int64_t held = CountOf(call, type, id);
  // With 10 held the choices are 3, 10, 10 and 11; with none held they are 0, 0, 0 and 1. The full
  // amount is listed twice to come up more often, and the last choice asks for more than there is.
  Spend(call, type, id, AnyOf(std::array{held / 3, held, held, held + 1}));
}

// Up to a few things that a handler might do. Gives the experience to grant.
int TradeAtRandom(Call& call) {
  const KeTableSet& tables = call.tables;
  const std::function<void()> trades[] = {
      [&] { Grant(call, RollGroup(call, AnyId(tables.RewardGroup()))); },
      [&] { Grant(call, RollElement(call, AnyId(tables.RewardElement())), 2); },
      [&] { Grant(call, RwdType::DiaPaid, 0, Random::Range(0, 200)); },
      [&] { Grant(call, RwdType::EquipPiece, AnyId(tables.ItemPieceEquip()), AnyOf(std::array{1, 7, INT32_MAX})); },
      [&] { Charge(call, CostType::DiaFreeFirst, Random::Range(0, 400)); },
      [&] { Charge(call, CostType::Gold, Random::Range(0, 5000)); },
      [&] { SpendSome(call, RwdType::Material, AnyId(tables.ItemMat())); },
      [&] { SpendSome(call, RwdType::Jewel, AnyId(tables.ItemJewel())); },
      [&] { SpendSome(call, RwdType::CharPiece, AnyId(tables.ItemPieceChar())); },
      [&] { SpendSome(call, RwdType::EquipPiece, AnyId(tables.ItemPieceEquip())); },
      [&] { GrantToken(call, AnyOf(kTicketTypes), 1); },
      [&] { SpendToken(call, AnyOf(kTicketTypes), 2); },
      [&] { GrantEquip(call, AnyId(tables.ItemEquip()))->enchant = 3; },
      [&] { RemoveEquip(call, call.account.equips.back()->equip_idx); },
      [&] { GrantVipExp(call, Random::Range(0, 300)); }};
  // Each turn draws afresh, so one batch can do the same trade twice. A Refusal thrown by a trade
  // leaves the loop and skips the rest of the batch.
  for (int left = Random::Range(1, 5); left > 0; --left) AnyOf(trades)();
  return Random::Range(0, 3000);
}

// A set of lines makes the order of items in a holder irrelevant, and a failed comparison prints
// the very lines that are missing or extra.
std::set<std::string> Holdings(KeDataManager& data) {
  KeUserData& user = *data.User;
  std::set<std::string> lines{
      Format("dia {0}+{1}, gold {2}", user.DiaFree.Value(), user.DiaPaid.Value(), user.GoldTotal.Value()),
      Format("level {0}+{1}, vip {2}+{3}", user.Lv.Value(), user.Exp.Value(), user.VipLv.Value(), user.VipExp.Value()),
      Format("party {0}, skills {1}", data.GetPartyBattlePoint(PartyType::PARTY_NORMAL),
             data.MainChar->ActiveSkillLevels.Count())};
  for (const TokenType type : kTicketTypes) lines.insert(Format("{0} {1}", type, user.Ticket(type)->Value()));
  // The kind goes into each line because stacks of different holders may share an id.
  const std::map<std::string, Ref<KeStackableData>> stacks{{"material", data.Material},
                                                           {"jewel", data.Jewel},
                                                           {"equip piece", data.EquipPiece},
                                                           {"char piece", data.CharPiece}};
  for (const auto& [kind, holder] : stacks) {
    for (const auto& stack : holder->Items) lines.insert(Format("{0} {1}: {2}", kind, stack->Id, stack->Count.Value()));
  }
  // Idx keeps two pieces apart that agree in id, enchant and wearer; without it their lines would
  // merge into one in the set.
  for (const auto& equip : data.Equip->Items) {
    lines.insert(Format("equip {0}: {1}+{2} on {3}", equip->Idx, equip->Id, equip->Enchant, equip->CharId));
  }
  return lines;
}

class ServerTrades : public test::ServerTest {
 protected:
  void Play(Ref<UserLoginRes> login) {
    constexpr int kDays = 4;
    constexpr int kTradesADay = 60;
    KeDataManager& data = test::LogIn(login);
    int refused = 0;
    for (int day = 0; day < kDays; ++day) {
      PassSeconds(kSecondsPerDay);
      data.TodayRefresh();
      for (int i = 0; i < kTradesADay; ++i) refused += !Trade(data);
    }
    // Of 4 * 60 = 240 batches, between 1 and 159 may be refused. With no refusal that path would
    // go untested, and with too many the comparison below would cover little.
    EXPECT_THAT(refused, testing::AllOf(testing::Gt(0), testing::Lt(kDays * kTradesADay * 2 / 3)));

    // The lines are taken as text before the second login, so nothing that login does to the data
    // can change them.
    const auto applied = Holdings(data);
    EXPECT_THAT(applied, testing::ContainerEq(Holdings(test::LogIn(Relogin()))));
  }

 private:
  // The try covers the whole body. A Refusal leaves Edit before anything is applied to the data,
  // so the final comparison also fails if the server kept part of a refused batch.
  bool Trade(KeDataManager& data) try {
    ItemChanges changes;
    ExpGain gain;
    UserProto user;
    Game().Edit([&](Call& call) {
      // The trades run first, as the argument of GrantExp. TakeChanges comes after both, so that
      // it also picks up what the experience brought.
      gain = GrantExp(call, TradeAtRandom(call));
      changes = call.TakeChanges();
      user = call.user;
    });
    // Gifts from the gain are added beside the item changes, while the VIP level and experience
    // are passed as the account's resulting values, not as differences.
    KeUserDataChangeset::New(changes)
        ->Add(gain.levelGifts)
        ->Add(gain.ageGifts)
        ->VipLvExp(user.vip_lv, user.vip_exp)
        ->Apply();
    data.UpdateLv(gain.levelChanges);
    return true;
  } catch (const Refusal&) {
    return false;
  }
};

TEST_F(ServerTrades, LeaveANewPlayerHoldingWhatAFreshLoginBrings) { Play(LogInNew()); }

TEST_F(ServerTrades, LeaveTheDemoPlayerHoldingWhatAFreshLoginBrings) { Play(LogInDemo()); }

TEST_F(ServerAndData, TheDemoLoginFillsEveryHolder) {
  const KeDataManager& data = test::LogIn(LogInDemo());
// The # operator prints the expression itself, so a failure names the holder that was empty.
#define EXPECT_FILLED(list) EXPECT_FALSE((list).empty()) << #list
  EXPECT_FILLED(data.SubChars);
  EXPECT_FILLED(data.MainCharJobList);
  EXPECT_FILLED(data.HomeCharImageList);
  EXPECT_FILLED(data.Deck->DeckGroupSet);
  EXPECT_FILLED(data.RelationData->relations);
  EXPECT_FILLED(data.Equip->Items);
  EXPECT_FILLED(data.Material->Items);
  EXPECT_FILLED(data.Jewel->Items);
  EXPECT_FILLED(data.EquipPiece->Items);
  EXPECT_FILLED(data.CharPiece->Items);
  EXPECT_FILLED(data.CharPieceExchange->items);
  EXPECT_FILLED(data.Gacha->UserGachaAdData);
  EXPECT_FILLED(data.Gacha->UserGachaEventData);
  EXPECT_FILLED(data.Gacha->UserGachaRegularData);
  EXPECT_FILLED(data.Gacha->UserGachaOnceData);
  EXPECT_FILLED(data.AlbaData->Items);
  EXPECT_FILLED(data.DayDungeon->GrpList);
  EXPECT_FILLED(data.DayDungeon->StageList);
  EXPECT_FILLED(data.AttendanceSpecial->items);
  EXPECT_FILLED(data.ShopPeriod->ShopPeriodUserDataList);
  EXPECT_FILLED(data.ShopPackage->DataUserList);
  EXPECT_FILLED(data.ShopBanner->PopupItems);
  EXPECT_FILLED(data.ShopPass->ShopPassUserDataList);
  EXPECT_FILLED(data.UserSetting->CharFavoriteList);
#undef EXPECT_FILLED
  for (const PartyType type : EnumValues<PartyType>()) {
    const bool startsEmpty = type == PartyType::PARTY_NONE || type == PartyType::PARTY_DEFENSE_WAR;
    EXPECT_EQ(data.Party->Get(type).Count(), startsEmpty ? 0 : 6) << EnumName(type);
  }
  EXPECT_TRUE(data.User->IsGuildMember() && data.User->ShopPvpRefreshCount.Value() > 0);
  EXPECT_TRUE(data.TimeMission->HasValidItem() && data.ShopTrigger->IsEnableShopTrigger());
  EXPECT_TRUE(data.GetShopVendor() && data.RealTimeNotice && data.VipBenefit->ShopVipFund->is_buy);
  EXPECT_TRUE(data.EduPoint->Total() > 0 && data.DefenseWar->Last_open_grp_id > 0 && data.TrialTowerMetaID > 0);
  EXPECT_NE(data.LandWar->CurrentRoundType.Value(), LandWarRoundType::LAND_WAR_NONE);
  EXPECT_FALSE(data.AttendanceBasic->HasUndoneItem());
  // The id after her last cleared hunt must exist, so that she still has a hunt ahead of her.
  EXPECT_TRUE(Tables().Hunt().Has(data.User->ClearHuntId.Value() + 1));
  Game().Edit([](Call& call) {
    // The result is not looked at: the check is that no call throws, since an exception that
    // escapes fails the test.
    for (const EContentsOpen content : EnumValues<EContentsOpen>()) RequireOpen(call, content);
  });
}

}  // namespace
}  // namespace kest::server
