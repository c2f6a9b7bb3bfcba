/*
 * Checks the helpers for colours, character filters, typed text, full-screen backgrounds, camera
 * bounds, the node tree and folders against small worked cases. Where one rule has many inputs,
 * they stand in a table with their expected results and a loop runs through it. The layout tests
 * build their nodes first, let Frame carry out the layout, and then compare sizes and positions,
 * mostly on a canvas of 720 by 1280. Sample tables are loaded where a result depends on rows.
 */
#include "core/utils/utils.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "core/utils/color_utils.h"
#include "core/utils/input_utils.h"
#include "core/utils/screen_utils.h"
#include "core/utils/transform_utils.h"
#include "engine/input/input.h"
#include "engine/layout/safe_area.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/widgets/input_field.h"
#include "support/expected_errors.h"
#include "support/sample_tables.h"
#include "support/temp_folder.h"
#include "support/ui_test.h"
#include "tables/client/text.h"
#include "ui/parts/screen_helpers.h"

namespace kest {
namespace {

using Utils = test::UiTest;

TEST_F(Utils, ColoursComeFromTexts) {
  // Six or eight hex digits are read, with or without a prefix. A seventh digit is dropped, so
  // 0000001 is black. Too few digits, or a sign or letter that is not hex, give white.
  const std::pair<const char*, Color> cases[] = {{"#FF8000", Color::FromBytes(255, 128, 0)},
                                                 {"0x0a0B0c00", Color::FromBytes(10, 11, 12, 0)},
                                                 {"0000001", kBlack},
                                                 {"GG0000", kWhite},
                                                 {"-10000", kWhite},
                                                 {"000", kWhite},
                                                 {"", kWhite}};
  for (const auto& [text, color] : cases) EXPECT_EQ(KeUtils::HexToColor(text), color) << text;
  EXPECT_EQ(KeUtils::ColorToHex(Color::FromBytes(255, 128, 0, 7)), "FF8000");
  // Reading stops at the x: 1 and 0.5 are kept, while blue and alpha stay 0 although the last part
  // is a valid 1.
  test::ExpectError("parsing error - 1, 0.5, x, 1");
  EXPECT_EQ(KeUtils::ColorFromString("RGBA(1, 0.5, x, 1)"), (Color{1, 0.5f, 0, 0}));
  EXPECT_EQ(KeUtils::ColorFromString("RGBA(0.25, 0.5, 0.75, 1)"), (Color{0.25f, 0.5f, 0.75f, 1}));
  static_assert(Luminance({1, 0, 0, 0.5f}).r == 0.299f && Luminance({1, 0, 0, 0.5f}).a == 0.5f);
  const Color white = Luminance(kWhite);
  // The three weights may not add up to exactly 1 in floats, so this comparison has a tolerance,
  // but the channels must equal each other exactly.
  EXPECT_FLOAT_EQ(white.r, 1);
  EXPECT_EQ(white.r, white.b);
}

TEST_F(Utils, CharactersAreComparedByAttributeAndJob) {
  using enum ECharacterFilterBy;
  test::LoadSampleTables(
      {{"Char",
        R"([{"Id": 1, "Attr": 2, "JobType": 2}, {"Id": 2, "Attr": 3, "JobType": 2}, {"Id": 3, "Attr": 4, "JobType": 4}])"},
       {"Attr", R"([{"Id": 1, "StrongAttr": 2, "StrongAtk": 0.5, "WeakAttr": 3, "WeakAtk": 9}])"}});
  // Id 0 passes each of the filters below, and 99, which has no row, passes none.
  const auto matching = [](ECharacterFilterBy filter) {
    return List<int>{0, 1, 2, 3, 99}.Where([&](int id) { return KeUtils::IsMatchingFilter(id, filter); });
  };
  // Attribute and job must both fit: character 2 shares the job of character 1 but has another
  // attribute, and fails.
  EXPECT_THAT(matching(Forest | Archer), testing::ElementsAre(0, 1));
  EXPECT_THAT(matching(AttributeAll), testing::ElementsAre(0, 1, 2));
  // Without an attribute flag the attribute is not looked at, so 3 passes by its job alone, though
  // AttributeAll leaves it out.
  EXPECT_THAT(matching(Guard), testing::ElementsAre(0, 3));
  EXPECT_EQ(KeUtils::GetStrongAttrValue(1, 2), 0.5f);
  // The weak side gives -0.25 whatever the row says; its WeakAtk of 9 plays no part. An attribute
  // without a row gives 0.
  EXPECT_EQ(KeUtils::GetStrongAttrValue(1, 3), -0.25f);
  EXPECT_EQ(KeUtils::GetStrongAttrValue(7, 3), 0);
}

TEST_F(Utils, TypedTextsMeetTheirRules) {
  using enum EInputRule;
  test::LoadSampleTables({{"BanWord", R"([{"Id": 1, "Str": "drat"}])"}, {"BanName", R"([{"Id": 1, "Str": "Admin"}])"}});
  const std::string tooShort = GetString(2002622), tooLong = GetString(2000067), forbidden = GetString(2000222);
  const std::string scripts = GetString(2000226);
  // An empty third part means that the text is accepted. Length is counted in UTF-16 units: 80
  // underscores fit ServerChat, while 79 and an emoji make 81 and are too long, though they are 80
  // characters. A banned word is found inside a longer text, and the message names the word
  // itself, so "Admin!" reports Admin. Which checks apply depends on the rule: GuildIntro refuses
  // an underscore that ServerChat allows, and GuildSearch lets the banned name through.
  const std::tuple<std::string, EInputRule, std::string> cases[] = {{"Ann7", FatherName, ""},
                                                                    {"가나다라마바사아자차카타", DaughterName, ""},
                                                                    {"A", FatherName, tooShort},
                                                                    {"12345", GuildName, GetString(2000220)},
                                                                    {"Ann Lee", FatherName, GetString(2000223)},
                                                                    {"Tom\u3000Lantern", GuildName, GetString(2000223)},
                                                                    {"Ann\n", FatherName, forbidden},
                                                                    {"\u0633\u0627\u0645\u064A", DaughterName, scripts},
                                                                    {"Zo\u00EB", FatherName, scripts},
                                                                    {"Tom\U0001F600", FatherName, forbidden},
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
  // The emoji becomes one square for each of its two UTF-16 units, in line with how lengths are
  // counted.
  EXPECT_EQ(field->GetText(), "a□□");
}

TEST_F(Utils, ABackgroundGrowsOverTheCanvasWithItsFollowers) {
  const Handle<Node> back = Node::Create("Back", Stage()), follower = Node::Create("Follower", Stage());
  back->SetSizeDelta({640, 640});
  follower->SetSizeDelta({10, 20});
  follower->SetLocalPosition({5, 0});
  const auto fit = back->Add<KeFullscreen>();
  // To keep its shape the node grows by the larger of 720 / 640 = 1.125 and 1280 / 640 = 2, since
  // the smaller would leave part of the canvas bare. The follower's size and distance are doubled
  // with it.
  fit->preserveAspect = true;
  fit->matchingTransforms = {follower};
  Frame();
  // Switching the node off and on must not enlarge the follower a second time.
  back->SetActive(false);
  back->SetActive(true);
  EXPECT_EQ(back->Size(), (Vec2{1280, 1280}));
  EXPECT_EQ(follower->Size(), (Vec2{20, 40}));
  EXPECT_EQ(follower->LocalPosition(), (Vec2{10, 0}));

  // Once stretched, the node already has the canvas's size, so this fit has nothing to scale and
  // the follower stays at 20 by 40.
  back->Stretch();
  fit->FitToScreen();
  EXPECT_EQ(back->Size(), (Vec2{720, 1280}));
  EXPECT_EQ(follower->Size(), (Vec2{20, 40}));
}

TEST_F(Utils, ABackgroundKeepsItsShapeOverATallerCanvas) {
  const Handle<Node> tall = Node::Create("Tall", Stage());
  tall->Add<Canvas>();
  tall->SetSizeDelta({720, 1560});
  const Handle<Node> back = Node::Create("Back", tall), follower = Node::Create("Follower", tall);
  back->SetSizeDelta({1000, 1000});
  follower->SetSizeDelta({100, 50});
  follower->SetLocalPosition({10, -20});
  const auto fit = back->Add<KeFullscreen>();
  fit->preserveAspect = true;
  fit->matchingTransforms = {follower};
  Frame();
  const auto near = [](Vec2 value, Vec2 expected) {
    EXPECT_NEAR(value.x, expected.x, 1e-3f);
    EXPECT_NEAR(value.y, expected.y, 1e-3f);
  };
  // The height decides: 1560 / 1000 = 1.56 is more than 720 / 1000 = 0.72. The follower's 100 by
  // 50 becomes 156 by 78, and its position is multiplied by the same 1.56.
  near(back->Size(), {1560, 1560});
  near(follower->Size(), {156, 78});
  near(follower->LocalPosition(), {15.6f, -31.2f});
}

TEST_F(Utils, UnderASafeAreaABackgroundStaysOnTheScreensCentreAndMovesItsFollowers) {
  // A shared_ptr runs its deleter even for a null pointer, so the made-up insets are taken back
  // however the test ends.
  const auto madeUp = std::shared_ptr<void>(nullptr, [](void*) { SafeArea::SetScreenInsets(std::nullopt); });
  // A notch of 100 at the top, and 40 at the bottom for a home bar.
  constexpr Insets kNotch{0, 100, 0, 40};
  struct Case {
    Insets insets;
    bool conformY;
    Vec2 safeCentre;
    Vec2 backCentre;
    Vec2 outside;
  };
  // The notch takes 100 above and 40 below, which moves the safe centre by (40 - 100) / 2 = -30.
  // The background goes back to 0, 30 up within its parent, and the follower beside it is moved by
  // the same 30. The node inside the background travels with it, so its local position must stay
  // as it was. Without conformY the insets move nothing.
  const Case cases[] = {{Insets{}, true, {0, 0}, {0, 0}, {5, 0}},
                        {kNotch, true, {0, -30}, {0, 0}, {5, 30}},
                        {kNotch, false, {0, 0}, {0, 0}, {5, 0}}};
  for (const auto& [insets, conformY, safeCentre, backCentre, outside] : cases) {
    SCOPED_TRACE(testing::Message() << insets.top << " " << conformY);
    SafeArea::SetScreenInsets(insets);
    const Handle<Node> safe = Node::Create("Safe", Stage());
    // Inactive until everything is set, so that conformY and the list of followers are in place
    // when the components start.
    safe->SetActive(false);
    safe->Add<SafeArea>()->conformY = conformY;
    const Handle<Node> back = Node::Create("Back", safe), inside = Node::Create("Inside", back);
    const Handle<Node> follower = Node::Create("Follower", safe);
    back->Stretch();
    follower->SetLocalPosition({5, 0});
    inside->SetLocalPosition({5, 0});
    const auto fit = back->Add<KeFullscreen>();
    fit->matchingTransforms = {follower, inside};
    safe->SetActive(true);
    Frame();
    EXPECT_EQ(safe->WorldRect().Center(), safeCentre);
    EXPECT_EQ(back->WorldPosition(), backCentre);
    EXPECT_EQ(back->Size(), kCanvasSize);
    EXPECT_EQ(follower->LocalPosition(), outside);
    EXPECT_EQ(inside->LocalPosition(), (Vec2{5, 0}));
    // The node goes at the end of a frame, so one is run before the next case builds its own.
    safe->Destroy();
    Frame();
  }
}

TEST_F(Utils, TheResolutionSettingGivesItsCameraTheWholeCanvasBack) {
  const Handle<Node> eye = Node::Create("Eye", Stage());
  const Handle<Camera> camera = eye->Add<Camera>();
  const Handle<Node> shown = Node::Create("Shown", Stage());
  shown->Add<Canvas>()->SetCamera(camera);
  const Handle<Node> right = Node::Create("Right", shown);
  right->SetSizeDelta({100, 100});
  right->SetAnchoredPosition({200, 0});
  const Handle<Image> picture = right->Add<Image>();
  constexpr Rect kLeftHalf{{0, 0}, {0.5f, 1}};
  // x = 200 lies right of the centre, outside the half left to the camera, so the hit test finds
  // nothing there.
  camera->SetViewport(kLeftHalf);
  Frame();
  EXPECT_EQ(HitTest({200, 0}), nullptr);

  eye->Add<KeResolutionSetting>();
  Frame();
  EXPECT_EQ(HitTest({200, 0}), picture.Get());
  // The component does not restore the viewport in every frame: a later change stays until a key
  // is pressed.
  camera->SetViewport(kLeftHalf);
  Frame();
  EXPECT_EQ(camera->Viewport(), kLeftHalf);
  Input::Post({.kind = InputEvent::Kind::KeyDown, .press = {Key::Space}});
  Frame();
  EXPECT_EQ(camera->Viewport(), (Rect{{0, 0}, {1, 1}}));
  // Releases the key so that it is not left held for later tests.
  Input::Post({.kind = InputEvent::Kind::KeyUp, .press = {Key::Space}});
  Frame();
}

TEST_F(Utils, TheCameraSeesTheCanvasAndNoMore) {
  EXPECT_FLOAT_EQ(KeScreenUtils::CalculatePixelPerfectOrthoSize(1), 8.96f);
  EXPECT_FLOAT_EQ(KeScreenUtils::CalculatePixelPerfectOrthoSize(0.5f), 4.48f);
  EXPECT_EQ(KeScreenUtils::GetToPixelPerfectScreenSize(), (Vec2{7.2f, 12.8f}));
  struct Case {
    Vec2 worldPos;
    bool out;
    bool horizontally;
    bool vertically;
  };
  // The edge itself is inside: 360 is half of 720 and 640 half of 1280, and one unit more is out.
  // The general check is true as soon as one direction is out.
  const Case cases[] = {{{0, 0}, false, false, false},  {{360, 640}, false, false, false},
                        {{361, 0}, true, true, false},  {{-361, 0}, true, true, false},
                        {{0, 641}, true, false, true},  {{0, -641}, true, false, true},
                        {{-400, 700}, true, true, true}};
  for (const auto& [worldPos, out, horizontally, vertically] : cases) {
    SCOPED_TRACE(testing::Message() << worldPos.x << " " << worldPos.y);
    EXPECT_EQ(KeScreenUtils::IsOutOfCamera(worldPos), out);
    EXPECT_EQ(KeScreenUtils::IsOutOfCameraHorizontaly(worldPos), horizontally);
    EXPECT_EQ(KeScreenUtils::IsOutOfCameraVerticaly(worldPos), vertically);
  }
  // 10 canvas units beyond either side is 0.1 of the screen's 7.2.
  const Vec2 screen = KeScreenUtils::GetToPixelPerfectScreenSize();
  EXPECT_TRUE(KeScreenUtils::IsOutOfCameraHorizontaly({370, 0}, true, screen, 0));
  EXPECT_FALSE(KeScreenUtils::IsOutOfCameraHorizontaly({370, 0}, true, screen, 0.2f));
  EXPECT_TRUE(KeScreenUtils::IsOutOfCameraHorizontaly({-370, 0}, false, screen, 0));
  EXPECT_FALSE(KeScreenUtils::IsOutOfCameraHorizontaly({-370, 0}, false, screen, 0.2f));
  // The flag picks the side to test. True looks at the right edge, so a point beyond the left one
  // does not count.
  EXPECT_FALSE(KeScreenUtils::IsOutOfCameraHorizontaly({-370, 0}, true, screen, 0));
}

TEST_F(Utils, NodeSearchesDifferInOrderAndLayersSkipWhatHasThem) {
  const Handle<Node> root = Node::Create("Root"), branch = Node::Create("Branch", root);
  const Handle<Node> deep = Node::Create("X", branch), near = Node::Create("X", root);
  // SearchTransform goes down into Branch before it looks at Root's next child, and so meets the
  // deeper X. FindDeepChild looks at the direct children first.
  EXPECT_EQ(KeTransformUtils::SearchTransform(root, "X"), deep);
  EXPECT_EQ(KeTransformUtils::FindDeepChild(root, "X"), near);
  branch->SetLayer(8);
  // With true, a node that already has the layer is skipped together with what is below it: Branch
  // has 8, so the X under it keeps 0.
  KeTransformUtils::SetLayerRecursively(root, 8, true);
  EXPECT_EQ(near->Layer(), 8);
  EXPECT_EQ(deep->Layer(), 0);
}

TEST_F(Utils, NodesAreNamedMovedAndEmptiedByTheirPaths) {
  const Handle<Node> root = Node::Create("Root"), panel = Node::Create("Panel", root);
  const Handle<Node> button = Node::Create("Button", panel);
  EXPECT_EQ(KeTransformUtils::GetHierarchyPath(root), "/Root");
  EXPECT_EQ(KeTransformUtils::GetHierarchyPath(button), "/Root/Panel/Button");

  panel->SetRotation(30);
  panel->SetScale({2, 2});
  button->SetLocalPosition({5, 6});
  KeTransformUtils::SetLocalX(button, 1);
  EXPECT_EQ(button->LocalPosition(), (Vec2{1, 6}));
  // The parent is turned by 30 and doubled, so the world height has to be converted into local
  // values, and rounding calls for a tolerance.
  KeTransformUtils::SetWorldY(button, 40);
  EXPECT_NEAR(button->WorldPosition().y, 40, 1e-4f);
  KeTransformUtils::SetIdentity(button);
  EXPECT_EQ(button->LocalPosition(), (Vec2{}));
  EXPECT_EQ(button->Scale(), (Vec2{1, 1}));
  // Position and scale are reset relative to the parent, rotation relative to the world: -30 here
  // cancels the panel's 30.
  EXPECT_FLOAT_EQ(button->Rotation(), -30) << "upright in the world";

  // Attached, it keeps its size in the world, and lies unturned on its anchor.
  const Handle<Node> badge = Node::Create("Badge", root);
  badge->SetAnchoredPosition({7, 8});
  badge->SetRotation(10);
  KeTransformUtils::AttachTransform(badge, panel);
  EXPECT_EQ(badge->Parent(), panel);
  EXPECT_EQ(badge->AnchoredPosition(), (Vec2{}));
  EXPECT_FLOAT_EQ(badge->Rotation(), 0);
  // The panel doubles what hangs below it, so a scale of 1 / 2 keeps the badge's size.
  EXPECT_FLOAT_EQ(badge->Scale().x, 0.5f);

  KeTransformUtils::DestroyImmediateChildren(panel);
  EXPECT_EQ(panel->ChildCount(), 0) << "at once, not at the end of the frame";
  EXPECT_FALSE(button);
}

TEST_F(Utils, HashesAreShortenedAndFoldersEmptied) {
  // Four characters from each end are joined by two dots.
  EXPECT_EQ(KeUtils::GetShortHash("1b4e28ba2fa1a427", 4), "1b4e..a427");
  EXPECT_EQ(KeUtils::GetShortHash("", 4), "");
  const test::TempFolder folder;
  std::filesystem::create_directories(folder / "inner" / "deeper");
  // The temporary stream closes at the end of the statement, so the file is complete and closed
  // before the folder is emptied.
  std::ofstream(folder / "top.txt") << "x";
  std::ofstream(folder / "inner" / "deeper" / "low.txt") << "y";
  KeUtils::DeleteFileAndFolder(folder.Path().string());
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path())) << "the folder itself stays";
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  // A folder that does not exist is accepted without an exception.
  KeUtils::DeleteFileAndFolder((folder / "none").string());
}

}  // namespace
}  // namespace kest
