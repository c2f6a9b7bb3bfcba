/*
 * Checks that opening the relations window activates the complete relations without a tap, and
 * that a paid reroll lands inside the range of the relation's table row. An activation counts as
 * done when its record appears in the client's data, so the first test waits for the records
 * before it counts requests.
 */
#include "character/relation/char_relation_main.h"

#include <algorithm>

#include "data/characters/growth_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "protocol/character_item/relation.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

class Relations : public GameTest {
 protected:
  void Open() {
    Tap("OnBtnCharacter");
    Tap("OnBtnRelation");
    Wait("CharRelation_Main");
  }
  static Ref<RelationProto> Record(int id) {
    // Finds nothing for a relation that is not active yet, so the result also serves as the answer
    // to whether it is.
    return Data().RelationData->relations.Find([id](const auto& one) { return one->relation_id == id; });
  }
};

// The demo has the first relation, owns every member of the next two, and lacks two of the last's.
TEST_F(Relations, ACompleteRelationActivatesItselfOnceAndAnIncompleteOneWaits) {
  Login();
  ASSERT_FALSE(Record(2));
  Open();
  // Waits for both records, since a count taken after the first could miss the other's request.
  WaitUntil([] { return Record(2) && Record(3); }, "the activations");
  EXPECT_EQ(Hooks().Count<RelationAddReq>(), 2);
  EXPECT_FALSE(Record(4));
  const auto cells = Ui().FindByClass<KeUICharRelationMain>()->GetNode()->GetAllInChildren<KeUICharRelationGroup>();
  const auto group =
      std::ranges::find_if(cells, [](const auto& cell) { return cell->GetNode()->Name() == "Relation4"; });
  ASSERT_NE(group, cells.end());
  const auto last = (*group)->GetNode();
  EXPECT_FALSE((*group)->IsComplete());
  // One member of three is owned, which fits the two she lacks.
  EXPECT_EQ(last->Find("Title/P1/_/Bg/Count")->Get<Text>()->GetText(), "1/3");
  EXPECT_TRUE(last->Find("Title/Button/Reset_Disable")->IsActive());
  EXPECT_FALSE(last->Find("Title/Button/Reset")->IsActive());

  // Opened again, nothing is asked twice.
  Tap("OnBtnClose");
  Open();
  // Leaves time for a repeated request, which would raise the count above 2.
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<RelationAddReq>(), 2);
}

TEST_F(Relations, ARerollChargesDiamondsAndShowsTheChange) {
  Login();
  Open();
  const int diamonds = Data().User->DiaTotal.Value();
  const auto row = KeTableManager::Instance().Relation()[1];
  Tap("Relation1/Title/Button/Reset");
  Tap("OnBtn_Buy");
  Wait("Relation1/goResetEffect");
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - KeTableManager::Instance().GameConstant()->RelationResetCostDia);
  // The roll is not predictable and may even repeat the old value, so only its range is checked,
  // with both ends allowed.
  const float rolled = Record(1)->all_char_stat_val;
  EXPECT_GE(rolled, row->AllCharStatValMin);
  EXPECT_LE(rolled, row->AllCharStatValMax);
  WaitUntil([this] { return !Visible("Relation1/goResetEffect"); }, "the effect's end");
}

}  // namespace
}  // namespace kest::test
