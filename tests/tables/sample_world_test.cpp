// The rows and texts in resources/ must agree with each other and with what the screens assume.

#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "support/sample_tables.h"
#include "support/source_folder.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/catalogue/string_tables.h"
#include "tables/json_helper.h"

namespace kest {
namespace {

class SampleWorld : public testing::Test {
 protected:
  // One id space is spread over three text tables, and a hit in any of them is enough.
  bool HasText(int id) const {
    return tables.AppString().Has(id) || tables.String().Has(id) || tables.StoryString().Has(id);
  }

  // The type decides which table a reward's id belongs to. Types without a table here must carry
  // 0, and Unknown fails with any id.
  bool HasItem(RwdType type, int id) const {
    switch (type) {
      case RwdType::Equip: return tables.ItemEquip().Has(id);
      case RwdType::Material: return tables.ItemMat().Has(id);
      case RwdType::EquipPiece: return tables.ItemPieceEquip().Has(id);
      case RwdType::Jewel: return tables.ItemJewel().Has(id);
      case RwdType::CharPiece: return tables.ItemPieceChar().Has(id);
      default: return type != RwdType::Unknown && id == 0;
    }
  }

  const KeTableManager& tables = test::LoadSampleTables();
};

TEST_F(SampleWorld, EveryReferenceTextAndDateResolves) {
  // Stops at a failed load, whose missing rows would otherwise bury the cause under broken
  // references.
  ASSERT_TRUE(tables.LoadSuccess);
  std::map<std::string_view, const KeTable*> byName;
  // Columns name the table they refer to by its accessor, not by its file.
  for (const auto& entry : tables.Entries()) byName[entry.accessor] = entry.table.get();

  int followed = 0;
  for (const auto& entry : tables.Entries()) {
    int position = 0;
    for (const auto& row : entry.table->AnyRows()) {
      // Rows are named by their position from 1, as the generic row gives no common id here.
      SCOPED_TRACE(std::string(entry.file) + " row " + std::to_string(++position));
      records::Walk(row, [&](const std::string& path, const records::FieldInfo& field, records::Slot slot) {
        if (slot.Kind() == records::TypeKind::String && path.ends_with("At")) {
          EXPECT_NO_THROW(JsonHelper::GetDateTime(slot.String())) << path;
        }
        if (slot.Kind() != records::TypeKind::Int) return;
        // A reference to a table that does not exist makes at() throw, which fails the test as
        // well.
        const KeTable* target = field.references.empty() ? nullptr : byName.at(field.references);
        const int id = slot.Int();
        // Zero means that nothing is referred to. Other numbers count only if the column refers to
        // a table or holds a text id.
        if (id == 0 || !(target || field.isText)) return;
        EXPECT_TRUE(target ? target->Has(id) : HasText(id)) << path << " = " << id;
        ++followed;
      });
    }
  }
  // Shows that the walk met references at all; without any, the checks above would pass unrun.
  EXPECT_GT(followed, 0);
}

// The reader passes over keys it does not know, which would hide a misspelt one.
TEST_F(SampleWorld, EveryKeyIsAColumn) {
  for (const auto& entry : tables.Entries()) {
    if (entry.file.ends_with('_')) continue;
    const auto file = test::SourceFolder() / "resources/tables" / (std::string(entry.file) + ".json");
    const json::Value rows = json::Parse(ReadTextFile(file));
    for (const json::Value& row : rows.Items()) {
      for (const auto& member : row.Members()) {
        // All rows of a table share their columns, so the first row's description serves for every
        // row in the file. Only the row's own keys are looked up, not those of nested objects.
        EXPECT_TRUE(entry.table->AnyRows().at(0).Info().Find(member.key)) << entry.file << " " << member.key;
      }
    }
  }
}

TEST_F(SampleWorld, RewardsNameRealItems) {
  for (const auto& element : tables.RewardElement()) {
    EXPECT_TRUE(HasItem(element->Type, element->Par)) << element->Id;
    // A range of 3 to 3 is allowed, but one of 0 to 5 is not: a reward always gives something.
    EXPECT_TRUE(0 < element->ValMin && element->ValMin <= element->ValMax) << element->Id;
  }
  // Rwd and Pro are parallel lists here and in the two tables below, so their lengths must agree.
  for (const auto& pool : tables.RewardRnd()) EXPECT_EQ(pool->Rwd.size(), pool->Pro.size()) << pool->Id;
  for (const auto& group : tables.RewardGroup()) EXPECT_EQ(group->Rwd.size(), group->Pro.size()) << group->Id;
  for (const auto& drop : tables.StgDrop()) EXPECT_EQ(drop->Rwd.size(), drop->Pro.size()) << drop->Id;
  for (const auto& box : tables.ItemMat().GetItemMatList(ItemMatType::SELECT_BOX)) {
    // A select box's parameters are ids of reward groups.
    for (const int choice : box->Param) EXPECT_TRUE(tables.RewardGroup().Has(choice)) << box->Id;
  }
}

TEST_F(SampleWorld, EveryKindOfItemExists) {
  for (const ItemMatType type : EnumValues<ItemMatType>()) {
    // Comparing two truths checks both directions: every real type needs an item, and the empty
    // type must have none. The two loops below work alike.
    EXPECT_EQ(tables.ItemMat().GetIdByType(type) > 0, type != ItemMatType::ITEM_MAT_NONE) << EnumName(type);
  }
  for (const TokenType type : EnumValues<TokenType>()) {
    EXPECT_EQ(tables.ItemToken().GetIdByType(type) > 0, type != TokenType::Unknown) << EnumName(type);
  }
  for (const StatusType type : EnumValues<StatusType>()) {
    EXPECT_EQ(static_cast<bool>(tables.Status()[type]), type != StatusType::STATUS_NONE) << EnumName(type);
  }
  std::set<std::pair<int, int>> slotsAndGrades;
  for (const auto& equip : tables.ItemEquip()) {
    slotsAndGrades.emplace(tables.ItemEquipType()[equip->Type]->Slot, equip->Grade);
  }
  // The set drops duplicates, so its size counts the distinct pairs of slot and grade. One enum
  // value is left out as no slot: 7 values and 5 grades would call for 30 pairs.
  EXPECT_EQ(slotsAndGrades.size(), (EnumValues<EquipSlotType>().size() - 1) * tables.ItemEquipGrade().Count());
}

// The where-to-find help lists the places; its closing line stands in only where there are none, and then must say
// more than the popup's own title.
TEST_F(SampleWorld, EveryWhereToFindEntryNamesAPlaceOrSaysWhyNot) {
  constexpr int kHelpTitle = 9120048;
  // Looks in String before AppString and gives an empty text when neither has the id.
  const auto text = [&](int id) -> std::string {
    if (const auto row = tables.String()[id]) return row->Str;
    if (const auto row = tables.AppString()[id]) return row->Str;
    return "";
  };
  ASSERT_FALSE(text(kHelpTitle).empty());
  for (const auto& method : tables.ItemMethod()) {
    // One shortcut is enough for the entry to list a place, and then its closing line does not
    // matter.
    if (method->ShortCutID1 || method->ShortCutID2 || method->ShortCutID3 || method->ShortCutID4) continue;
    // The words are compared and not the ids, since two ids can hold the same text.
    EXPECT_NE(text(method->Desc2), text(kHelpTitle)) << method->Id;
    EXPECT_NE(text(method->Desc2), "") << method->Id;
  }
}

TEST_F(SampleWorld, EveryCharacterCanFight) {
  for (const auto& character : tables.Character()) {
    SCOPED_TRACE(character->Id);
    const auto stats = tables.CharStat().FindAll([&](const auto& row) { return row->Char == character->Id; });
    const bool isMain = character->Type == CharType::CT_CHAR_MAIN;
    // A main character has a row of stats for each job of its job type, any other character
    // exactly one.
    EXPECT_EQ(stats.size(), isMain ? tables.JobType()[character->JobType]->Job.size() : 1);
    for (const auto& stat : stats) EXPECT_FALSE(tables.CharShow()[stat->Show]->Sd.empty());
    EXPECT_TRUE(tables.SklAct().Has(tables.SklSet()[character->SklActSet]->SklNormal));
    // Pieces must exist for the sub characters and for no others.
    EXPECT_EQ(tables.ItemPieceChar().Has(character->Id), character->Type == CharType::CT_CHAR_SUB);
  }
}

TEST_F(SampleWorld, TheDaughterHasNoAlternatePicture) {
  for (const auto& avatar : tables.Avatar()) {
    const auto show = tables.CharShow()[avatar->CharShow];
    EXPECT_EQ(show->Icon_Adult, 0);
    // The joined text is empty only if all three are.
    EXPECT_EQ(show->IllustHome_Adult + show->IllustChar_Adult + show->GetAdult, "");
  }
}

TEST_F(SampleWorld, SkillsFitTheBattleTimeline) {
  EXPECT_GE(tables.GameConstant()->Btl_NewStart_Time, 1);
  for (const auto& skill : tables.SklAct()) {
    SCOPED_TRACE(skill->Id);
    const auto show = tables.SkillActiveShow()[skill->Show];
    // Each attack has its own hit time. A mismatch ends the test, as the sums below would mean
    // nothing.
    ASSERT_EQ(skill->Atk.size(), show->HitTime.size());
    EXPECT_GE(show->MoveTime, 0.18f);
    EXPECT_THAT(show->HitTime, testing::Each(testing::Gt(show->ProjectileTime)));
    // The way back waits for the flights too.
    const float wayBack = show->AtkEndTime + show->ProjectileTime * show->HitTime.Count();
    EXPECT_LT(std::accumulate(show->HitTime.begin(), show->HitTime.end(), 0.1f), wayBack);
    // The cut-in's own effect comes a second in.
    EXPECT_TRUE(!show->UseCutin || show->CutInTime > 1);
  }
}

TEST_F(SampleWorld, StagesRunOnThroughTheGrounds) {
  int id = 0;
  for (const auto& ground : tables.HuntGroup()) {
    int number = 0;
    const auto stages = tables.Hunt().GetHuntGrp(ground->Id);
    // Ids run on across the grounds while Num starts again at 1. If the first ground has ten
    // stages, the second begins with Id 11 and Num 1. This also holds the tables to that order.
    for (const auto& stage : stages) EXPECT_EQ(std::pair(stage->Id, stage->Num), std::pair(++id, ++number));
    // The map opens the next ground by showing this one's piece.
    EXPECT_NE(stages.back()->CharPiece, 0);
  }
  // The last id equals the number of rows only if no stage lies outside the grounds walked above.
  EXPECT_EQ(id, tables.Hunt().Count());
  for (const auto& lineUp : tables.BtlSet()) {
    // Levels and skill levels are matched to the characters by position, so all three lists need
    // the same length, from 1 to 6.
    const int size = lineUp->Char.Count();
    EXPECT_TRUE(size >= 1 && size <= 6 && lineUp->Lv.Count() == size && lineUp->SkillLv.Count() == size) << lineUp->Id;
  }
}

}  // namespace
}  // namespace kest
