/*
 * Checks the pictures that the sample tables name against the packed assets, and that chapters and
 * jobs do not share them. The first test gathers paths from all string columns and loads each one.
 * The second records the first owner of every card, place and icon in a map and compares later
 * rows with it, then instantiates each job's place to check its nodes. Both need the running
 * driver of UiTest for assets and stage.
 */
#include "assets/asset_manager.h"
#include "engine/records/field_table.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/templates/template.h"
#include "support/sample_tables.h"
#include "support/ui_test.h"
#include "tables/catalogue/content_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/story_rows.h"
#include "tables/catalogue/story_tables.h"

namespace kest {
namespace {

using SamplePictures = test::UiTest;

TEST_F(SamplePictures, EveryPictureAndBackgroundThatARowNamesIsPacked) {
  std::set<std::string> sprites, backgrounds;
  for (const auto& entry : test::LoadSampleTables().Entries()) {
    for (const auto& row : entry.table->AnyRows()) {
      // Paths are known by their prefix and not by their column, so a new picture column is
      // covered without a change here.
      records::Walk(row, [&](const std::string&, const records::FieldInfo&, records::Slot slot) {
        if (slot.Kind() != records::TypeKind::String) return;
        const std::string path = slot.String();
        // A text that starts with "Sprite" but has no slash is not taken for a path.
        if (path.starts_with("Sprite") && path.find('/') != std::string::npos) sprites.insert(path);
        if (path.starts_with("Battle/Bg/")) backgrounds.insert(path);
      });
    }
  }
  // Neither set may be empty, or the loops below would pass without checking anything.
  ASSERT_FALSE(sprites.empty() || backgrounds.empty());
  for (const auto& path : sprites) EXPECT_TRUE(Sprite::Find(path)) << path;
  for (const auto& path : backgrounds)
    EXPECT_TRUE(KeAssetManager::Instance().LoadAsset(EAssetType::Battle, path)) << path;
}

// A chapter's card and a job's window show that chapter's or job's own place, not one that another shares.
TEST_F(SamplePictures, EachMainStoryChapterAndEachJobHasAPlaceOfItsOwn) {
  const KeTableManager& tables = test::LoadSampleTables();
  // The main story's chapters and the festival's: no card is another's, nor a backdrop that a scene plays on.
  std::set<std::string> backdrops;
  for (const auto& line : tables.StoryLine()) backdrops.insert(line->BG.begin(), line->BG.end());
  std::map<std::string, std::string> chapterOf;
  const auto addChapter = [&](const std::string& card, const std::string& chapter) {
    // When the card is already taken, emplace changes nothing and returns the earlier entry, so
    // the message can name both chapters.
    const auto [first, isNew] = chapterOf.emplace(card, chapter);
    EXPECT_TRUE(isNew) << first->second << " and " << chapter << " share " << card;
    EXPECT_FALSE(backdrops.contains(card)) << chapter << " shows the backdrop " << card;
  };
  constexpr int kMainStory = 1;
  for (const auto& row : tables.StoryMode()) {
    if (row->Cate == kMainStory) addChapter(row->TitleBg, "chapter " + std::to_string(row->Id));
  }
  for (const auto& row : tables.EventStoryMode()) {
    addChapter(row->TitleBg, "festival chapter " + std::to_string(row->Id));
  }
  EXPECT_GE(chapterOf.size(), 4u);

  // A job's levels keep its place and icon; another job has others.
  std::map<std::string, int> locationOfPlace;
  std::map<int, int> locationOfIcon;
  for (const auto& row : tables.Alba()) {
    // The emplace yields the location first stored for the prefab. Two levels at location 3
    // compare 3 with 3 and pass, while a row at location 4 that reuses the prefab finds 3 and
    // fails.
    EXPECT_EQ(locationOfPlace.emplace(row->Prefab, row->Location).first->second, row->Location) << row->Prefab;
    EXPECT_EQ(locationOfIcon.emplace(row->Icon, row->Location).first->second, row->Location) << "icon " << row->Icon;
  }
  EXPECT_GE(locationOfPlace.size(), 3u);

  for (const auto& [path, location] : locationOfPlace) {
    SCOPED_TRACE(path);
    const Ref<Template> place = KeAssetManager::Instance().LoadAsset(EAssetType::UI, path);
    // Stops here, as the null template would be dereferenced next.
    ASSERT_TRUE(place);
    const Handle<Node> shown = place->Instantiate(Stage());
    const Handle<Image> picture = shown->GetInChildren<Image>(Include::Inactive);
    EXPECT_TRUE(picture && picture->GetSprite());
    // Each place needs the nodes Pos_SD_1 to Pos_SD_3, each with an S and an E below it.
    for (int number = 1; number <= 3; ++number) {
      const Handle<Node> helper = shown->Find("Places/Pos_SD_" + std::to_string(number));
      EXPECT_TRUE(helper && helper->Find("S") && helper->Find("E")) << number;
    }
  }
}

}  // namespace
}  // namespace kest
