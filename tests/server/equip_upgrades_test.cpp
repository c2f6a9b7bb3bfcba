/*
 * Sends the requests that improve a piece of equipment (enchant, reforge, blessing, option reroll
 * and over-enchant) and checks the piece that comes back, what was paid and which requests are
 * refused. The fixture logs in and picks an unworn, unenchanted piece that several tests share;
 * the others look for a piece that suits them. Balances are read before a request and compared
 * after it with prices taken from the tables, so the order of those reads matters. States that
 * would take many requests or lucky dice are written directly into the account.
 */
#include "protocol/character_item/equip_upgrade.h"

#include "data/record_lists.h"
#include "protocol/core/equip.h"
#include "protocol/core/login.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"

namespace kest::test {
namespace {

using server::Call;

class ServerEquipUpgrades : public ServerTest {
 protected:
  // The piece must be unworn, because the reforge test expects it to be refused, and at enchant 0,
  // because the enchant tests expect the level to equal the steps asked for. With no such piece
  // idx stays empty.
  ServerEquipUpgrades() {
    const auto login = LogInDemo();
    for (const auto& equip : login->equips) {
      if (equip->equip_char_id == 0 && equip->enchant == 0) {
        idx = equip->equip_idx;
        break;
      }
    }
  }

  void SetLevel(int level) {
    Game().Edit([&](Call& call) { call.user.lv = level; });
  }

  std::string idx;
};

TEST_F(ServerEquipUpgrades, EnchantChargesEveryStepItPasses) {
  ASSERT_FALSE(idx.empty());
  const int firstMaterial = Tables().GameConstant()->ItemEqu_Enct_ItemMat1;
  const auto gold = Gold();
  const auto held = Held(RwdType::Material, firstMaterial);
  EXPECT_EQ(Ok(EquipEnchantReq{.equip_idx = idx, .enchant_count = 3})->equipProto->enchant, 3);
  std::int64_t goldCost = 0;
  std::int64_t materialCost = 0;
  // Row n holds the price of reaching level n, so going from 0 to 3 pays rows 1, 2 and 3. Entry 0
  // is gold and entry 1 the first material.
  for (int level = 1; level <= 3; ++level) {
    goldCost += Tables().ItemEquipEnct()[level]->EnctReq[0];
    materialCost += Tables().ItemEquipEnct()[level]->EnctReq[1];
  }
  EXPECT_EQ(Gold(), gold - goldCost);
  EXPECT_EQ(Held(RwdType::Material, firstMaterial), held - materialCost);
}

TEST_F(ServerEquipUpgrades, EnchantRefusesWhatTheWindowWouldNotSend) {
  const int top = Tables().ItemEquipEnct().Count();
  // At level 4 a fifth step is refused and a fourth goes through. The count past the table's end
  // also exceeds the level, yet expects BadParameter, so the table's range is judged before the
  // level.
  SetLevel(4);
  const struct {
    int count;
    KTResult result;
  } cases[] = {{0, KTResult::BadParameter},
               {-2, KTResult::BadParameter},
               {top + 1, KTResult::BadParameter},
               {5, KTResult::BadLevel}};
  for (const auto& c : cases) {
    EXPECT_EQ(Send(EquipEnchantReq{.equip_idx = idx, .enchant_count = c.count}).result, c.result) << c.count;
  }
  EXPECT_EQ(Send(EquipEnchantReq{.equip_idx = "none", .enchant_count = 1}).result, KTResult::BadEquipIdx);
  // Nothing was charged on the way to a refusal: four steps still go through.
  EXPECT_EQ(Ok(EquipEnchantReq{.equip_idx = idx, .enchant_count = 4})->equipProto->enchant, 4);
}

TEST_F(ServerEquipUpgrades, ReforgeTakesOnlyWornPiecesAndChargesEachStep) {
  std::string worn;
  // Taken from the main character's first slot, since idx names a piece that nobody wears.
  Game().Edit([&](Call& call) { worn = server::MainChar(call)->char_equip[0]->equip_idx; });
  constexpr int kStone = 90;
  const auto gold = Gold();
  const auto stones = Held(RwdType::Material, kStone);
  EXPECT_EQ(Ok(EquipReforgeReq{.equip_idx = worn, .reforge_count = 2})->equip_info->reforge, 2);
  const auto& rows = Tables().ItemEquipReforge();
  EXPECT_EQ(Gold(), gold - rows[1]->ReforgeReq[0] - rows[2]->ReforgeReq[0]);
  EXPECT_EQ(Held(RwdType::Material, kStone), stones - rows[1]->ReforgeReq[1] - rows[2]->ReforgeReq[1]);

  EXPECT_EQ(Send(EquipReforgeReq{.equip_idx = idx, .reforge_count = 1}).result, KTResult::BadEquipIdx);
  // The limit is on the level reached, not on the count. The piece already stands at 2, so with 10
  // rows a count of 9 would reach 11, one past the last.
  for (const int count : {0, -1, rows.Count() - 1}) {
    EXPECT_EQ(Send(EquipReforgeReq{.equip_idx = worn, .reforge_count = count}).result, KTResult::BadParameter) << count;
  }
}

TEST_F(ServerEquipUpgrades, BlessingsRiseOneLevelAtATimeUpToTheTable) {
  const int honor = Tables().ItemMat().GetIdByType(ItemMatType::HONOR_POINT);
  const auto honors = Held(RwdType::Material, honor);
  EXPECT_EQ(Ok(EquipGodEnchantReq{.equip_idx = idx, .is_god_1 = true})->equipProto->god_option_1, 1);
  // The first blessing leaves the honor points alone; only the second is paid with them.
  EXPECT_EQ(Held(RwdType::Material, honor), honors);
  EXPECT_EQ(Ok(EquipGodEnchantReq{.equip_idx = idx, .is_god_1 = false})->equipProto->god_option_2, 1);
  EXPECT_EQ(Held(RwdType::Material, honor), honors - Tables().ItemEquipGodEnct()[1]->GodOpt2Req[2]);
  // Rows are counted from 1, so the table's size is also its top level, and one more step has no
  // row to go to.
  Game().Edit([&](Call& call) { server::NeedEquip(call, idx)->god_option_1 = Tables().ItemEquipGodEnct().Count(); });
  EXPECT_EQ(Send(EquipGodEnchantReq{.equip_idx = idx, .is_god_1 = true}).result, KTResult::BadStep);
}

TEST_F(ServerEquipUpgrades, ARerollKeepsItsCountAndPaidLocksKeepTheirKinds) {
  using enum EquipOptType;
  // Four different kinds, each with the value 1, which serves as a mark: a locked option must
  // still carry it after the reroll.
  Game().Edit([&](Call& call) {
    server::NeedEquip(call, idx)->options = {Share(EquipOptionProto{EOT_STR, 1}), Share(EquipOptionProto{EOT_DEX, 1}),
                                             Share(EquipOptionProto{EOT_WIS, 1}), Share(EquipOptionProto{EOT_VIT, 1})};
  });
  // Locks need the special reroll, may be two at most, and may not name one kind twice.
  const struct {
    bool special;
    List<EquipOptType> locks;
    KTResult result;
  } refused[] = {{false, {EOT_STR}, KTResult::BadParameter},
                 {true, {EOT_STR, EOT_DEX, EOT_WIS}, KTResult::BadParameter},
                 {true, {EOT_STR, EOT_STR}, KTResult::BadParameter}};
  for (const auto& c : refused) {
    EXPECT_EQ(Send(EquipOptResetReq{.equip_idx = idx, .reset_special = c.special, .lock_types = c.locks}).result,
              c.result);
  }
  // Free and paid diamonds are added together, so the check holds whichever of them the price is
  // taken from.
  const auto dia = Held(RwdType::DiaFree) + Held(RwdType::DiaPaid);
  const auto res = Ok(EquipOptResetReq{.equip_idx = idx, .reset_special = true, .lock_types = {EOT_STR, EOT_VIT}});
  ASSERT_EQ(res->equipProto->options.Count(), 4);
  for (const auto type : {EOT_STR, EOT_VIT}) {
    EXPECT_EQ(FindBy(res->equipProto->options, &EquipOptionProto::opt, type)->value, 1);
  }
  // The price is the reroll itself plus one extra charge for each of the two locks.
  const auto& constants = *Tables().GameConstant();
  EXPECT_EQ(Held(RwdType::DiaFree) + Held(RwdType::DiaPaid),
            dia - constants.EquipSubOp_Reset_Dia - 2 * constants.EquipSubOp_Reset_Dia_AddSlot);

  // The grade rolls fewer kinds than the piece holds, so each roll must still find all four, whatever the dice say.
  constexpr int kRolls = 20;
  for (int roll = 0; roll < kRolls; ++roll) {
    const auto again = Ok(EquipOptResetReq{.equip_idx = idx});
    // Four options with all four kinds found among them means that no kind came twice.
    ASSERT_EQ(again->equipProto->options.Count(), 4);
    for (const auto type : {EOT_STR, EOT_DEX, EOT_WIS, EOT_VIT}) {
      EXPECT_TRUE(FindBy(again->equipProto->options, &EquipOptionProto::opt, type));
    }
  }
}

TEST_F(ServerEquipUpgrades, OverEnchantTriesAreCountedAndTheBonusStopsAtItsMost) {
  const auto& constants = *Tables().GameConstant();
  std::string piece;
  // The piece must allow over-enchanting and have no tries yet, or the count of 3 expected below
  // would be off. The last match in the list is kept.
  Game().Edit([&](Call& call) {
    for (const auto& equip : call.account.equips) {
      const auto row = Tables().ItemEquip()[equip->equip_id];
      if (row->OverEnct && equip->over_enchant_count == 0) piece = equip->equip_idx;
    }
  });
  ASSERT_FALSE(piece.empty());
  const auto res = Ok(EquipOverEnchantReq{.equip_idx = piece, .over_enchant_count = 3});
  EXPECT_EQ(res->equip_info->over_enchant_count, 3);
  // Dice decide the bonus, so only its ceiling can be checked: two for each of the three tries, or
  // the table's most if that is lower.
  EXPECT_LE(res->equip_info->over_enchant, std::min(6, constants.OverEnct_EnctMax));
  // Three tries are already used, so asking for the full number again would pass the limit.
  EXPECT_EQ(Send(EquipOverEnchantReq{.equip_idx = piece, .over_enchant_count = constants.OverEnct_TryMax}).result,
            KTResult::BadParameter);
  EXPECT_EQ(Send(EquipOverEnchantReq{.equip_idx = piece, .over_enchant_count = 0}).result, KTResult::BadParameter);
  // With the bonus at its most, even a single further try is refused, and with BadStep rather than
  // BadParameter.
  Game().Edit([&](Call& call) { server::NeedEquip(call, piece)->over_enchant = constants.OverEnct_EnctMax; });
  EXPECT_EQ(Send(EquipOverEnchantReq{.equip_idx = piece, .over_enchant_count = 1}).result, KTResult::BadStep);
}

// A piece with its tries spent, its bonus and its kept bonus as given.
TEST_F(ServerEquipUpgrades, OverEnchantKeepsTakesBackAndStartsOverOnlyWhenDone) {
  const auto& constants = *Tables().GameConstant();
  std::string piece;
  // Holds piece by reference, so it may be defined before the piece is chosen but must not be
  // called until then.
  const auto set = [&](int tries, int bonus, int kept) {
    Game().Edit([&](Call& call) {
      const auto equip = server::NeedEquip(call, piece);
      equip->over_enchant_count = tries;
      equip->over_enchant = bonus;
      equip->over_enchant_save = kept;
    });
  };
  Game().Edit([&](Call& call) {
    for (const auto& equip : call.account.equips) {
      if (Tables().ItemEquip()[equip->equip_id]->OverEnct) piece = equip->equip_idx;
    }
  });
  ASSERT_FALSE(piece.empty());
  const int done = constants.OverEnct_TryMax;
  // Tries are done when they reach their limit or the bonus reaches its most, as in the last case
  // after one try. Until then both requests are refused. After that, a save needs a bonus above
  // the kept one and a load needs a kept one above the bonus: 6 over 3 can only be saved, 3 under
  // 6 only loaded, and 4 against 4 neither.
  const struct {
    int tries, bonus, kept;
    KTResult save, load;
  } cases[] = {
      {done - 1, 5, 0, KTResult::BadStep, KTResult::BadStep},
      {done - 1, 2, 7, KTResult::BadStep, KTResult::BadStep},
      {done, 4, 4, KTResult::BadStep, KTResult::BadStep},
      {done, 6, 3, KTResult::KTR_SUCCESS, KTResult::BadStep},
      {done, 3, 6, KTResult::BadStep, KTResult::KTR_SUCCESS},
      {1, constants.OverEnct_EnctMax, 0, KTResult::KTR_SUCCESS, KTResult::BadStep},
  };
  // The state is written anew before each request, so a save that goes through cannot change what
  // the load meets.
  for (const auto& c : cases) {
    set(c.tries, c.bonus, c.kept);
    EXPECT_EQ(Send(EquipOverEnchantSaveReq{.equip_idx = piece}).result, c.save) << c.tries << " " << c.bonus;
    set(c.tries, c.bonus, c.kept);
    EXPECT_EQ(Send(EquipOverEnchantLoadReq{.equip_idx = piece}).result, c.load) << c.tries << " " << c.bonus;
  }
  set(done, 6, 3);
  Ok(EquipOverEnchantSaveReq{.equip_idx = piece});
  set(done, 2, 6);
  const auto loaded = Ok(EquipOverEnchantLoadReq{.equip_idx = piece});
  // Loading puts the kept 6 in place of the bonus of 2 and leaves the kept one as it was.
  EXPECT_EQ(loaded->equip_info->over_enchant, 6);
  EXPECT_EQ(loaded->equip_info->over_enchant_save, 6);

  // Starting over pays a ticket or the row's diamonds and returns the row's materials from the cheapest up.
  const auto& row = *Tables().ItemEquipOverEnctReset()[done];
  const int ticket =
      Tables().ItemMat().Find([](const auto& mat) { return mat->Type == ItemMatType::OVER_ENCHANT_TICKET; })->Id;
  const auto tickets = Held(RwdType::Material, ticket);
  const auto cheapest = Held(RwdType::Material, constants.OverEnct_ItemMatC);
  const auto reset = Ok(EquipOverEnchantResetReq{.equip_idx = piece, .use_dia = false});
  // The bonus and the tries go back to zero, but the kept bonus of 6 survives and could still be
  // loaded later.
  EXPECT_EQ(reset->equip_info->over_enchant, 0);
  EXPECT_EQ(reset->equip_info->over_enchant_count, 0);
  EXPECT_EQ(reset->equip_info->over_enchant_save, 6);
  EXPECT_EQ(Held(RwdType::Material, ticket), tickets - 1);
  EXPECT_EQ(Held(RwdType::Material, constants.OverEnct_ItemMatC), cheapest + row.Rwd[0]);
  // The reset just before left no tries, so there is nothing to start over.
  EXPECT_EQ(Send(EquipOverEnchantResetReq{.equip_idx = piece, .use_dia = true}).result, KTResult::BadStep);

  set(3, 2, 0);
  const auto dia = Held(RwdType::DiaFree) + Held(RwdType::DiaPaid);
  Ok(EquipOverEnchantResetReq{.equip_idx = piece, .use_dia = true});
  // Three tries are priced by row 3, so the diamonds depend on the tries made and not on the bonus
  // of 2.
  EXPECT_EQ(Held(RwdType::DiaFree) + Held(RwdType::DiaPaid), dia - Tables().ItemEquipOverEnctReset()[3]->ReqDia);
  set(done + 1, 2, 0);
  // One try past the limit has no row in the table, which is answered with BadMetaData instead of
  // a price.
  EXPECT_EQ(Send(EquipOverEnchantResetReq{.equip_idx = piece, .use_dia = true}).result, KTResult::BadMetaData);
  EXPECT_EQ(Send(EquipOverEnchantSaveReq{.equip_idx = "none"}).result, KTResult::BadEquipIdx);
}

}  // namespace
}  // namespace kest::test
