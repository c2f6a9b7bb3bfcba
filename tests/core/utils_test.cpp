#include "core/utils/utils.h"

#include <gmock/gmock.h>

#include "core/define/define.h"
#include "core/time/time.h"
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
#include "support/ui_test.h"
#include "tables/client/text.h"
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
  EXPECT_EQ(Luminance(Color{1, 0, 0, 0.5f}), (Color{0.299f, 0.299f, 0.299f, 0.5f}));
}

TEST_F(Utils, HashesAndTimesAreShortenedAsShown) {
  EXPECT_EQ(KeUtils::GetShortHash("1b4e28ba2fa1a427", 4), "1b4e..a427");
  EXPECT_EQ(KeUtils::GetShortHash("", 4), "");
  // Whole seconds towards the epoch, on either side of it.
  const DateTime epoch = DateTime::UnixEpoch();
  EXPECT_EQ(KeTime::ConvertToUnixTimestamp(epoch.AddSeconds(86)), 86);
  EXPECT_EQ(KeTime::ConvertToUnixTimestamp(epoch.AddSeconds(1.9)), 1);
  EXPECT_EQ(KeTime::ConvertToUnixTimestamp(epoch.AddSeconds(-1.9)), -1);
}

// The packed bytes carry no length of their own; unpacking reads the one put after them, and fills up to it.
TEST_F(Utils, PackedBytesComeBackToTheLengthPutAfterThem) {
  const auto withLength = [](std::string packed, std::uint32_t length) {
    return packed.append(reinterpret_cast<const char*>(&length), sizeof length);
  };
  const std::string text = "hello " + std::string(94, 'o');
  const std::string packed = KeDefine::Compress(text);
  EXPECT_LT(packed.size(), text.size());
  EXPECT_EQ(KeDefine::Decompress(withLength(packed, 100)), text);
  EXPECT_EQ(KeDefine::Decompress(withLength(packed, 102)), text + std::string(2, '\0'));
  EXPECT_EQ(KeDefine::Decompress(withLength(packed, 0)), "");
  EXPECT_THROW(KeDefine::Decompress("ab"), IoError);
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
                                                                    {"Ann Lee", FatherName, GetString(2000223)},
                                                                    {"Tom\u3000Lantern", GuildName, GetString(2000223)},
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
  near(back->Size(), {1560, 1560});
  near(follower->Size(), {156, 78});
  near(follower->LocalPosition(), {15.6f, -31.2f});
}

TEST_F(Utils, UnderASafeAreaABackgroundStaysOnTheScreensCentreAndMovesItsFollowers) {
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
  const Case cases[] = {{Insets{}, true, {0, 0}, {0, 0}, {5, 0}},
                        {kNotch, true, {0, -30}, {0, 0}, {5, 30}},
                        {kNotch, false, {0, 0}, {0, 0}, {5, 0}}};
  for (const auto& [insets, conformY, safeCentre, backCentre, outside] : cases) {
    SCOPED_TRACE(testing::Message() << insets.top << " " << conformY);
    SafeArea::SetScreenInsets(insets);
    const Handle<Node> safe = Node::Create("Safe", Stage());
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
  camera->SetViewport(kLeftHalf);
  Frame();
  EXPECT_EQ(HitTest({200, 0}), nullptr);

  eye->Add<KeResolutionSetting>();
  Frame();
  EXPECT_EQ(HitTest({200, 0}), picture.Get());
  camera->SetViewport(kLeftHalf);
  Frame();
  EXPECT_EQ(camera->Viewport(), kLeftHalf);
  Input::Post({.kind = InputEvent::Kind::KeyDown, .press = {Key::Space}});
  Frame();
  EXPECT_EQ(camera->Viewport(), (Rect{{0, 0}, {1, 1}}));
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
  EXPECT_FALSE(KeScreenUtils::IsOutOfCameraHorizontaly({-370, 0}, true, screen, 0));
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
  EXPECT_EQ(KeTransformUtils::GetHierarchyPath(deep), "/Root/Branch/X");
  EXPECT_EQ(KeTransformUtils::GetHierarchyPath(root), "/Root");
}

TEST_F(Utils, NodesArePlacedOneAxisAtATimeUprightAndTheirChildrenGoAtOnce) {
  const Handle<Node> root = Node::Create("Root"), turned = Node::Create("Turned", root);
  const Handle<Node> node = Node::Create("Node", turned);
  turned->SetRotation(30);
  node->SetLocalPosition({5, 6});
  node->SetScale({2, 2});
  KeTransformUtils::SetLocalX(node, 1);
  EXPECT_EQ(node->LocalPosition(), (Vec2{1, 6}));
  KeTransformUtils::SetIdentity(node);
  EXPECT_EQ(node->LocalPosition(), (Vec2{}));
  EXPECT_EQ(node->Scale(), (Vec2{1, 1}));
  EXPECT_FLOAT_EQ(node->Rotation(), -30) << "upright in the world, under a turned parent";

  Node::Create("A", root), Node::Create("B", root);
  KeTransformUtils::DestroyImmediateChildren(root);
  EXPECT_EQ(root->ChildCount(), 0);
  EXPECT_FALSE(node) << "with the children of its parent";
}

}  // namespace
}  // namespace kest
