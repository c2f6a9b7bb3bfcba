#include "assets/asset_manager.h"
#include "engine/records/field_table.h"
#include "engine/render/sprite.h"
#include "support/sample_tables.h"
#include "support/ui_test.h"

namespace kest {
namespace {

using SamplePictures = test::UiTest;

TEST_F(SamplePictures, EveryPictureAndBackgroundThatARowNamesIsPacked) {
  std::set<std::string> sprites, backgrounds;
  for (const auto& entry : test::LoadSampleTables().Entries()) {
    for (const auto& row : entry.table->AnyRows()) {
      records::Walk(row, [&](const std::string&, const records::FieldInfo&, records::Slot slot) {
        if (slot.Kind() != records::TypeKind::String) return;
        const std::string path = slot.String();
        if (path.starts_with("Sprite") && path.find('/') != std::string::npos) sprites.insert(path);
        if (path.starts_with("Battle/Bg/")) backgrounds.insert(path);
      });
    }
  }
  ASSERT_FALSE(sprites.empty() || backgrounds.empty());
  for (const auto& path : sprites) EXPECT_TRUE(Sprite::Find(path)) << path;
  for (const auto& path : backgrounds)
    EXPECT_TRUE(KeAssetManager::Instance().LoadAsset(EAssetType::Battle, path)) << path;
}

}  // namespace
}  // namespace kest
