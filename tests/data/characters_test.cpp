/*
 * Checks how battle results and character records change the user's levels, jobs, parties,
 * collection and stories. The fixture logs in over a few small table rows, and the tests then hand
 * response objects to data and read back its state and the events it sends. Subscribers are
 * registered before the calls, so a missing, repeated or misplaced event fails the comparison. The
 * requirements in the fixture's rows decide which levels and stages the tests use.
 */
#include "core/options/option_manager.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/characters/party_data.h"
#include "data/data_events.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "data/zones.h"
#include "protocol/battle_guild/boss.h"
#include "protocol/battle_guild/story.h"
#include "protocol/character_item/home_char.h"
#include "protocol/character_item/job.h"
#include "protocol/core/battle.h"
#include "protocol/core/change.h"
#include "support/expected_errors.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

using testing::ElementsAre;
using enum JobType;

class Characters : public ZonesTest {
 protected:
  // The thresholds for the tests: age 2 begins at user level 12, story 1002 needs hunt 3, story
  // 1003 needs age 2, and relation story 1 has 1001 and 1003 as its cast.
  Characters()
      : ZonesTest(
            {{"UserLv", R"([{"Id": 1, "OpenAge": 1}, {"Id": 11}, {"Id": 12, "OpenAge": 2}])"},
             {"StoryMode", R"([{"Id": 1001}, {"Id": 1002, "ReqHunt": 3}, {"Id": 1003, "ReqDaughterAge": 2}])"},
             {"RelationStory", R"([{"Id": 1, "Relation": 1}])"},
             {"RelationChar", R"([{"Id": 1, "Relation": 1, "Char": 1001}, {"Id": 2, "Relation": 1, "Char": 1003}])"}}) {
    LogIn(login);
  }

  // Placeholders are negative.
  List<int> Jobs() const {
    List<int> ids;
    for (const auto& job : data.MainCharAllList) ids.push_back(job->ForceMake ? -job->CharId : job->CharId);
    return ids;
  }
};

// One message brings the user, the main character and companion 1001 to the same level, with an
// experience of 1.
Ref<LevelChangeBaseProto> LevelUp(int level) {
  return Share(LevelChangeBaseProto{
      .lv_change = Share(LevelChangeLvProto{
          .exp = 1, .lv = level, .main_char_info = SampleChar(1, level), .sub_char_info = {SampleChar(1001, level)}})});
}

List<int> Ids(const KeCharacterCollectionData::Items& entries) {
  List<int> ids;
  for (const auto& entry : entries) ids.push_back(entry->CharacterRef->Id);
  return ids;
}

TEST_F(Characters, OnlyAWonBattleRaisesTheLevel) {
  List<std::string> reported;
  data.Events->UserExperience.Subscribe([&](const auto& event) { reported.push_back(event.key + event.value); });
  int levelsTold = 0;
  data.Events->LevelChanged.Subscribe([&] { ++levelsTold; });
  const auto pip = data.GetCharById(1001);
  const auto res = MakeRef<BossBattleStartRes>();
  res->battle_start = MakeRef<BattleStartProto>();
  res->hunt_id = 2;
  // Level 0 is reported as an error and skipped: the user stays at 12, and two changes are told,
  // not three.
  res->level_change_list = {LevelUp(11), LevelUp(12), LevelUp(0)};
  // This 40 prevails over the experience of 1 that LevelUp puts beside the level.
  res->level_change_list[1]->exp_change = Share(LevelChangeExpProto{.exp = 40});

  // The battle is not marked as won yet, so its level changes must have no effect.
  data.SetBossBattleResult(res);
  EXPECT_EQ(data.User->AgeTypeVar, AgeType::AGE_8);
  EXPECT_EQ(levelsTold, 0);

  ExpectError("Update Lv is 0");
  res->battle_start->battle_result = BattleResult::WIN;
  data.SetBossBattleResult(res);
  EXPECT_EQ(data.IsLevelUp(res->level_change_list), 11);
  EXPECT_EQ(data.User->Lv.Value(), 12);
  EXPECT_EQ(data.User->Exp.Value(), 40);
  EXPECT_EQ(data.User->AgeTypeVar, AgeType::AGE_13);
  // pip was fetched before the battle, so the new value shows that the character is updated in
  // place and not replaced.
  EXPECT_EQ(pip->Parameters->battle_point, 12);
  EXPECT_EQ(KeDataManager::ClearHuntID(), 3);
  // Each level is reported by itself, and reaching 12 also brings the next age, which adds the
  // third event.
  EXPECT_THAT(reported, ElementsAre("af_level_achieved11", "af_level_achieved12", "13year_completion"));
  EXPECT_EQ(levelsTold, 2);
}

TEST_F(Characters, TheFirstClearOfTheReviewStageLeavesARatingAskPending) {
  const int reviewStage = KeTableManager::Instance().ContentsOpen().GetHuntIdByType(EContentsOpen::StoreReview);
  // One case uses the stage before this one, which has to be at least 1.
  ASSERT_GT(reviewStage, 1);
  struct Case {
    int stage;
    bool firstClear, won, asks;
  };
  // The ask needs this very stage, a first clear and a win. Each of the other three cases lacks
  // one of them.
  for (const Case& c : {Case{reviewStage, true, true, true}, Case{reviewStage, false, true, false},
                        Case{reviewStage, true, false, false}, Case{reviewStage - 1, true, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.stage << (c.firstClear ? " first" : "") << (c.won ? " won" : ""));
    // The cases share data, so the flag is cleared each time; otherwise the first case's true
    // would carry over.
    data.IsStoreReviewGuideOpen = false;
    const auto res = MakeRef<BossBattleStartRes>();
    res->battle_start = MakeRef<BattleStartProto>();
    res->battle_start->battle_result = c.won ? BattleResult::WIN : BattleResult::LOSE;
    res->hunt_id = c.stage;
    res->first_clear = c.firstClear;
    data.SetBossBattleResult(res);
    EXPECT_EQ(data.IsStoreReviewGuideOpen, c.asks);
  }
}

TEST_F(Characters, APlaceholderBecomesAJobWhenItIsOpened) {
  EXPECT_THAT(Jobs(), ElementsAre(1, -2, -3));
  // A job that is still a placeholder cannot be chosen, and 1003 is a companion, which AddMainChar
  // refuses.
  EXPECT_FALSE(data.ChangedMainCharJob(JT_MAGICIAN));
  EXPECT_FALSE(data.AddMainChar(SampleChar(1003), MakeRef<JobProto>()));

  const auto magician = data.AddMainChar(SampleChar(3), Share(JobProto{.job_type = JT_MAGICIAN, .job = 6}));
  // The new character takes over its placeholder's position: -3 becomes 3 and the order stays.
  EXPECT_THAT(Jobs(), ElementsAre(1, -2, 3));
  EXPECT_EQ(magician->Job, 6);
  data.ChangedMainCharJob(JT_MAGICIAN);
  // Id 1 is answered with the main character of the current job, so after the change it gives the
  // magician, whose own id is 3.
  EXPECT_EQ(data.GetCharById(1), magician);
  // Rebuilding the list must not bring the placeholder back.
  data.UpdateMainCharAllList();
  EXPECT_THAT(Jobs(), ElementsAre(1, -2, 3));
}

TEST_F(Characters, AnUpdateKeepsTheSkillsThatItLacks) {
  const auto record = SampleChar(1005);
  record->act_skill_set_normal = record->act_skill_set_boss = {1, 2};
  const auto owned = data.UpdateChar(record);
  // Empty and null differ here: an empty list clears the skills, while a null one means that the
  // record does not carry them and the old ones stay.
  record->act_skill_set_normal.clear();
  record->act_skill_set_boss = nullptr;

  EXPECT_EQ(data.UpdateChar(record), owned);
  EXPECT_TRUE(owned->ActiveNormalSkills.empty());
  EXPECT_THAT(owned->ActiveSpecialSkills, ElementsAre(1, 2));
  // 4201 is refused and not added, which leaves 1001, 1002 and 1005.
  EXPECT_FALSE(data.UpdateChar(SampleChar(4201)));
  EXPECT_EQ(data.SubChars.Count(), 3);
}

TEST_F(Characters, TheMainCharactersLookFollowsHerAge) {
  // The row is looked up by age and job, so the looks are compared through its CharShow and not
  // through a fixed id.
  const auto avatar =
      tables.Avatar().Find([](const auto& row) { return row->ReqAge == 2 && row->ReqJobType == JT_ARCHER; });
  EXPECT_EQ(data.GetCharShowByAge(2, 2, AgeType::AGE_13)->Id, avatar->CharShow);
  EXPECT_EQ(data.GetCharShow(2, 2, avatar->Id)->Id, avatar->CharShow);
  EXPECT_NE(data.GetCharShow(2, 2)->Id, avatar->CharShow);
  // For a companion the age makes no difference.
  EXPECT_EQ(data.GetCharShowByAge(1001, data.GetCharById(1001)->Job, AgeType::AGE_13), data.GetSubCharShow(1001));
}

TEST_F(Characters, PartyRules) {
  using enum PartyType;
  EXPECT_EQ(data.GetPartyBattlePoint(PARTY_NORMAL), 1100);
  EXPECT_EQ(data.GetPartyBattlePoint(PARTY_PVP), 1000);

  // Level 10 opens positions 1 to 3.
  EXPECT_FALSE(data.IsEmptyPartySet({1, 1001, 1002}));
  EXPECT_TRUE(data.IsEmptyPartySet({1, 1001, 1003}));
  EXPECT_TRUE(data.IsEmptyPartySet({1, 1001, 0, 1003}));
  EXPECT_FALSE(data.IsEmptyPartySet({1, 1001, 1003, 1004}));

  data.Party->UpdatePartyInfo(PARTY_PVP, {1});
  // 0 and -1 stand for empty positions and do not count, so this party matches 1002, 1. The order
  // matters, and an empty set is not found.
  data.Party->UpdatePartyInfo(PARTY_NORMAL, {1002, 0, 1, -1});
  EXPECT_EQ(data.Party->Get(PARTY_PVP), List<int>{1});
  EXPECT_TRUE(data.IsExistPartySet(PARTY_NORMAL, {1002, 1}));
  EXPECT_FALSE(data.IsExistPartySet(PARTY_NORMAL, {1, 1002}));
  EXPECT_FALSE(data.IsExistPartySet(PARTY_PVP, {}));

  // GetDeck hands out the stored deck itself, so the new name shows in the group, where this deck
  // is at index 0.
  data.Deck->GetDeck(3, 2)->deck_name = "Bosses";
  EXPECT_EQ(data.Deck->GetDeckGroup(3)->deck_list[0]->deck_name, "Bosses");
}

TEST_F(Characters, TheCollectionFollowsTheOptions) {
  using enum ECharacterFilterBy;
  KeOptionData& options = KeOptionManager::Instance().GetData();
  const auto book = data.CharacterCollection;
  data.UpdateChar(SampleChar(1005, 50));
  data.CharPiece->UpdateInternal(1006, 4);

  DataExtensions::Reset(book, true);
  EXPECT_THAT(Ids(book->FilteredCompletedItems), ElementsAre(1002, 1001, 1005));

  // FilterAndSort reads the options when it is called, so they are set before it.
  options.CharacterCollectionOrderDirection = ECharacterOrderDirection::Ascending;
  options.CharacterCollectionFilterBy = Fire | Water | Archer;
  DataExtensions::FilterAndSort(book);
  // None of the owned 1001, 1002 and 1005 fits the filter, while two characters that are not owned
  // do.
  EXPECT_TRUE(book->FilteredCompletedItems.empty());
  EXPECT_THAT(Ids(book->FilteredUncompletedItems), ElementsAre(1004, 1006));

  // Given a list of characters, the book shows these as completed, owned or not: 1003 is not owned
  // here. The filter that emptied the list above does not hold back 1001 and 1002. 1003, the one
  // given level 1, comes first.
  DataExtensions::Reset(book, {SampleChar(1001), SampleChar(1), SampleChar(1002), SampleChar(1003, 1)});
  EXPECT_THAT(Ids(book->FilteredCompletedItems), ElementsAre(1003, 1002, 1001, 1));
}

TEST_F(Characters, EachMainStoryIsAnnouncedOnceWhenItOpens) {
  List<int> announced;
  data.Events->MainStoryOpened.Subscribe([&](int number) { announced.push_back(number); });
  // One short of the hunt that story 1002 requires.
  data.User->ClearHuntId.Set(2);
  data.CheckNextMainStoryOpen();
  EXPECT_TRUE(announced.empty());

  data.User->ClearHuntId.Set(3);
  data.CheckNextMainStoryOpen();
  // The repeated check must announce nothing, since story 2 has been told already.
  data.CheckNextMainStoryOpen();
  EXPECT_THAT(announced, ElementsAre(2));
  // Level 12 brings age 2, the requirement of story 1003.
  data.User->Lv.Set(12);
  data.CheckNextMainStoryOpen();
  EXPECT_THAT(announced, ElementsAre(2, 3));

  // Meeting the requirement is not enough to open a story; the one before it must be cleared too.
  // Clearing 1001 opens 1002, while 1003 still waits for 1002.
  EXPECT_FALSE(tables.StoryMode()[1002]->IsOpenStory());
  data.SetSingleClearStoryInfo(Share(StoryModeProto{.group_id = 0, .meta_id = 1001}));
  EXPECT_TRUE(tables.StoryMode()[1002]->IsOpenStory());
  EXPECT_FALSE(tables.StoryMode()[1003]->IsOpenStory());
}

TEST_F(Characters, ARelationStoryIsNewOnceItsCastIsOwned) {
  EXPECT_FALSE(data.IsExistNewRelationStory());
  // 1001 is owned from the start, so 1003 completes the cast.
  data.UpdateChar(SampleChar(1003));
  EXPECT_TRUE(data.IsExistNewRelationStory());
  data.SetClearRelationStory(1);
  EXPECT_FALSE(data.IsExistNewRelationStory());
}

// The lobby edits copies: a flip changes the choice and tells the lobby, and what is stored waits for the lobby to
// send.
TEST_F(Characters, OutfitChoicesLiveInTheDataAndTellTheLobby) {
  int told = 0;
  data.Events->HomeCharChosen.Subscribe([&] { ++told; });
  const auto entriesOf = [](const List<Ref<HomeCharImageProto>>& images, int charId) {
    return images.Where([&](const auto& image) { return image->char_id == charId; }).Count();
  };
  data.AddHomeCharImage(1003);
  // The second call finds 1003 already there and adds no entry, neither to the stored list nor to
  // the choices.
  data.AddHomeCharImage(1003);
  EXPECT_EQ(entriesOf(data.HomeCharImageList, 1003), 1);
  EXPECT_EQ(entriesOf(data.HomeCharImageChoices, 1003), 1);

  const auto choice = data.HomeCharImageChoice(1003);
  ASSERT_TRUE(choice);
  const auto stored = data.HomeCharImageList.Find([](const auto& image) { return image->char_id == 1003; });
  data.FlipHomeCharImage(1003);
  EXPECT_EQ(choice->image, 2);
  EXPECT_EQ(stored->image, 1) << "the stored outfit changed before the lobby sent it";
  // The outfit alternates between 1 and 2, so a second flip leads back to the first.
  data.FlipHomeCharImage(1003);
  EXPECT_EQ(choice->image, 1);
  // 4242 has no choice to flip, so the lobby is not told and the count stays at two.
  data.FlipHomeCharImage(4242);
  EXPECT_EQ(told, 2) << "a companion without a choice was told";
}

}  // namespace
}  // namespace kest::test
