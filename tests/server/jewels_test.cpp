/*
 * Runs the jewel requests against the server as a logged-in demo account: opening sockets, setting
 * and removing jewels, and composing them. The fixture picks the piece to work on and the jewel
 * types it takes, and the tests look up jewels by type and level. Expected costs come from the
 * same tables, and most checks compare a balance read before a request with the one after it. A
 * socket has to be opened before a jewel can go in, so the tests that set one begin with that
 * request.
 */
#include "protocol/character_item/jewel.h"

#include "protocol/core/equip.h"
#include "protocol/core/login.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"
#include "tables/catalogue/item_tables.h"

namespace kest::test {
namespace {

using server::Call;
using testing::ElementsAre;

class ServerJewels : public ServerTest {
 protected:
  ServerJewels() {
    const auto login = LogInDemo();
    for (const auto& equip : login->equips) {
      // Takes the first piece that nobody wears and that has no open socket, so socket counts
      // start from zero and no wearer is affected. If none fits, idx stays empty.
      if (equip->equip_char_id == 0 && equip->jewels.empty()) {
        idx = equip->equip_idx;
        allowed = Tables().ItemEquipType()[Tables().ItemEquip()[equip->equip_id]->Type]->EquJewelType;
        break;
      }
    }
  }

  // A jewel of that type and level.
  int JewelOf(int type, int level = 1) {
    // The row found is used at once, so the type and level asked for must exist in the table.
    return Tables().ItemJewel().Find([&](const auto& row) { return row->Type == type && row->Lv == level; })->Id;
  }

  std::string idx;
  List<int> allowed;
};

TEST_F(ServerJewels, SocketsOpenInOrderForWhatTheirRowsCost) {
  ASSERT_FALSE(idx.empty());
  const auto gold = Gold();
  const int stone = Tables().ItemJewelSlot()[2]->CostItem;
  const auto stones = Held(RwdType::Material, stone);
  // The first socket is paid in gold and the next three in stones, 1, 2 and 4 of them, so four
  // openings take 7 stones. A fifth is refused.
  for (int opened = 1; opened <= 4; ++opened) {
    EXPECT_EQ(Ok(JewelSlotOpenReq{idx})->equipProto->jewels.Count(), opened);
  }
  EXPECT_EQ(Send(JewelSlotOpenReq{idx}).result, KTResult::BadStep);
  EXPECT_EQ(Gold(), gold - Tables().ItemJewelSlot()[1]->ReqCnt);
  EXPECT_EQ(Held(RwdType::Material, stone), stones - 1 - 2 - 4);
}

TEST_F(ServerJewels, AJewelGoesOnlyWhereItsTypeIsAllowedAndOnceToAPiece) {
  ASSERT_GE(allowed.Count(), 2);
  Ok(JewelSlotOpenReq{idx});
  Ok(JewelSlotOpenReq{idx});
  const int first = JewelOf(allowed[0]);
  const int second = JewelOf(allowed[1]);
  const int strange = Tables().ItemJewelType().Find([&](const auto& row) { return !allowed.Contains(row->Id); })->Id;
  // Two sockets are open, so slot 2 is the first one out of range. The jewel of a foreign type is
  // aimed at the open slot 1, which leaves its type as the only reason to refuse it.
  const struct {
    int jewel;
    int slot;
    KTResult result;
  } refused[] = {{JewelOf(strange), 1, KTResult::BadType},
                 {first, 2, KTResult::BadParameter},
                 {first, -1, KTResult::BadParameter},
                 {first, 1 << 30, KTResult::BadParameter},
                 {999, 0, KTResult::BadJewelMetaId}};

  Ok(JewelEquipReq{idx, first, 0});
  // A level 2 jewel has another id but the same type as the one in slot 0, so this shows that the
  // limit goes by type.
  EXPECT_EQ(Send(JewelEquipReq{idx, JewelOf(allowed[0], 2), 1}).result, KTResult::BadType);
  for (const auto& each : refused) EXPECT_EQ(Send(JewelEquipReq{idx, each.jewel, each.slot}).result, each.result);

  // A jewel put over another sends that one back into the bag.
  const auto before = Held(RwdType::Jewel, first);
  // A 0 in the list is an open socket with nothing in it.
  EXPECT_THAT(Ok(JewelEquipReq{idx, second, 0})->equipProto->jewels, ElementsAre(second, 0));
  EXPECT_EQ(Held(RwdType::Jewel, first), before + 1);
}

TEST_F(ServerJewels, ATakenOutJewelComesBackOnceAndTheWearerIsSentAgain) {
  Ok(JewelSlotOpenReq{idx});
  const int jewel = JewelOf(allowed[0]);
  const auto held = Held(RwdType::Jewel, jewel);
  // Nobody wears this piece, so the answer carries no character.
  EXPECT_FALSE(Ok(JewelEquipReq{idx, jewel, 0})->char_info);
  EXPECT_EQ(Held(RwdType::Jewel, jewel), held - 1);
  EXPECT_THAT(Ok(JewelUnequipReq{idx, 0})->equipProto->jewels, ElementsAre(0));
  // Slot 0 is open but empty by now, while slot 1 was never opened, hence the two different
  // results. The count is read after both, to show that neither gave a second jewel back.
  EXPECT_EQ(Send(JewelUnequipReq{idx, 0}).result, KTResult::NeedJewel);
  EXPECT_EQ(Send(JewelUnequipReq{idx, 1}).result, KTResult::BadParameter);
  EXPECT_EQ(Held(RwdType::Jewel, jewel), held);

  // The demo's wearers have one empty socket in each worn piece.
  const auto login = Relogin();
  for (const auto& equip : login->equips) {
    if (equip->equip_char_id == 0 || equip->jewels.Count() != 1) continue;
    const auto type = Tables().ItemEquipType()[Tables().ItemEquip()[equip->equip_id]->Type];
    const auto res = Ok(JewelEquipReq{equip->equip_idx, JewelOf(type->EquJewelType[0]), 0});
    ASSERT_TRUE(res->char_info);
    EXPECT_EQ(res->char_info->char_id, equip->equip_char_id);
    return;
  }
  FAIL() << "nobody wears a piece with a socket";
}

TEST_F(ServerJewels, ComposeTakesTwoForOneAndRefusesWhatCannotBeMade) {
  const int first = JewelOf(allowed[0], 1);
  const int second = Tables().ItemJewel()[first]->CompJewel;
  const auto held = Held(RwdType::Jewel, first);
  const auto made = Held(RwdType::Jewel, second);
  const auto gold = Gold();
  Ok(JewelComposeReq{.jewel_id = first, .count = 2});
  // The count is the number of jewels to make: 2 made use up 4 and cost the level 1 gold twice.
  EXPECT_EQ(Held(RwdType::Jewel, first), held - 4);
  EXPECT_EQ(Held(RwdType::Jewel, second), made + 2);
  EXPECT_EQ(Gold(), gold - 2 * Tables().ItemJewelLv()[1]->CompGold);

  // A CompJewel of 0 marks a jewel that cannot be composed any further.
  const auto top = Tables().ItemJewel().Find([](const auto& row) { return row->CompJewel == 0; });
  EXPECT_EQ(Send(JewelComposeReq{.jewel_id = top->Id, .count = 1}).result, KTResult::BadStep);
  EXPECT_EQ(Send(JewelComposeReq{.jewel_id = first, .count = 0}).result, KTResult::BadParameter);
  // A piece without that jewel in a socket cannot lend it.
  EXPECT_EQ(Send(JewelComposeReq{.jewel_id = first, .count = 1, .equip_idx = idx}).result, KTResult::NeedJewel);
}

}  // namespace
}  // namespace kest::test
