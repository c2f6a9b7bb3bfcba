#include "core/utils/utils.h"

#include <gmock/gmock.h>

#include "core/utils/color_utils.h"
#include "core/utils/input_utils.h"
#include "core/utils/transform_utils.h"
#include "engine/widgets/input_field.h"
#include "support/expected_errors.h"
#include "support/sample_tables.h"
#include "support/ui_test.h"
#include "tables/text.h"
#include "ui/parts/screen_helpers.h"

namespace kest {
namespace {

using Utils = test::UiTest;

TEST_F(Utils, ColoursComeFromTexts) {
  const std::pair<const char*, Color> cases[] = {{"#FF8000", Color::FromBytes(255, 128, 0)},
                                                 {"0x0a0B0c00", Color::FromBytes(10, 11, 12, 0)},
                                                 {"0000001", kBlack},
                                                 {"GG0000", kWhite},
                                                 {"-10000", kWhite},
                                                 {"000", kWhite},
                                                 {"", kWhite}};
  for (const auto& [text, color] : cases) EXPECT_EQ(KeUtils::HexToColor(text), color) << text;
  EXPECT_EQ(KeUtils::ColorToHex(Color::FromBytes(255, 128, 0, 7)), "FF8000");
  test::ExpectError("parsing error - 1, 0.5, x, 1");
  EXPECT_EQ(KeUtils::ColorFromString("RGBA(1, 0.5, x, 1)"), (Color{1, 0.5f, 0, 0}));
}

TEST_F(Utils, CharactersAreComparedByAttributeAndJob) {
  using enum ECharacterFilterBy;
  test::LoadSampleTables(
      {{"Char",
        R"([{"Id": 1, "Attr": 2, "JobType": 2}, {"Id": 2, "Attr": 3, "JobType": 2}, {"Id": 3, "Attr": 4, "JobType": 4}])"},
       {"Attr", R"([{"Id": 1, "StrongAttr": 2, "StrongAtk": 0.5, "WeakAttr": 3, "WeakAtk": 9}])"}});
  const auto matching = [](ECharacterFilterBy filter) {
    return List<int>{0, 1, 2, 3, 99}.Where([&](int id) { return KeUtils::IsMatchingFilter(id, filter); });
  };
  EXPECT_THAT(matching(Forest | Archer), testing::ElementsAre(0, 1));
  EXPECT_THAT(matching(AttributeAll), testing::ElementsAre(0, 1, 2));
  EXPECT_THAT(matching(Guard), testing::ElementsAre(0, 3));
  EXPECT_EQ(KeUtils::GetStrongAttrValue(1, 2), 0.5f);
  EXPECT_EQ(KeUtils::GetStrongAttrValue(1, 3), -0.25f);
  EXPECT_EQ(KeUtils::GetStrongAttrValue(7, 3), 0);
}

TEST_F(Utils, TypedTextsMeetTheirRules) {
  using enum EInputRule;
  test::LoadSampleTables({{"BanWord", R"([{"Id": 1, "Str": "drat"}])"}, {"BanName", R"([{"Id": 1, "Str": "Admin"}])"}});
  const std::string tooShort = GetString(2002622), tooLong = GetString(2000067), forbidden = GetString(2000222);
  const std::tuple<std::string, EInputRule, std::string> cases[] = {{"Ann7", FatherName, ""},
                                                                    {"가나다라마바사아자차카타", DaughterName, ""},
                                                                    {"A", FatherName, tooShort},
                                                                    {"12345", GuildName, GetString(2000220)},
                                                                    {"Ann Lee", FatherName, forbidden},
                                                                    {"Ann\n", FatherName, forbidden},
                                                                    {"Admin!", FatherName, forbidden + "(Admin)"},
                                                                    {"Admin!", GuildSearch, ""},
                                                                    {"Hi-ho, ㅋ □★!", UserIntro, ""},
                                                                    {"a_b", GuildIntro, forbidden},
                                                                    {"oh drat", ServerChat, forbidden + "(drat)"},
                                                                    {std::string(80, '_'), ServerChat, ""},
                                                                    {std::string(79, '_') + "😀", ServerChat, tooLong},
                                                                    {"", NumberOnly, forbidden},
                                                                    {"drat?", DeckName, ""},
                                                                    {"drat", EInputRule{13}, ""}};
  for (const auto& [text, rule, problem] : cases)
    EXPECT_EQ(KeInputUtils::FindProblem(text, rule).value_or(""), problem) << text;

  const auto field = Build<InputField>("<InputField/>");
  field->Activate();
  Type("a😀");
  EXPECT_EQ(field->GetText(), "a□□");
}

TEST_F(Utils, ABackgroundGrowsOverTheCanvasWithItsFollowers) {
  const Handle<Node> back = Node::Create("Back", Stage()), follower = Node::Create("Follower", Stage());
  back->SetSizeDelta({640, 640});
  follower->SetSizeDelta({10, 20});
  follower->SetLocalPosition({5, 0});
  const auto fit = back->Add<KeFullscreen>();
  fit->preserveAspect = true;
  fit->matchingTransforms = {follower};
  Frame();
  back->SetActive(false);
  back->SetActive(true);
  EXPECT_EQ(back->Size(), (Vec2{1280, 1280}));
  EXPECT_EQ(follower->Size(), (Vec2{20, 40}));
  EXPECT_EQ(follower->LocalPosition(), (Vec2{10, 0}));

  back->Stretch();
  fit->FitToScreen();
  EXPECT_EQ(back->Size(), (Vec2{720, 1280}));
  EXPECT_EQ(follower->Size(), (Vec2{20, 40}));
}

TEST_F(Utils, NodeSearchesDifferInOrderAndLayersSkipWhatHasThem) {
  const Handle<Node> root = Node::Create("Root"), branch = Node::Create("Branch", root);
  const Handle<Node> deep = Node::Create("X", branch), near = Node::Create("X", root);
  EXPECT_EQ(KeTransformUtils::SearchTransform(root, "X"), deep);
  EXPECT_EQ(KeTransformUtils::FindDeepChild(root, "X"), near);
  branch->SetLayer(8);
  KeTransformUtils::SetLayerRecursively(root, 8, true);
  EXPECT_EQ(near->Layer(), 8);
  EXPECT_EQ(deep->Layer(), 0);
}

}  // namespace
}  // namespace kest
