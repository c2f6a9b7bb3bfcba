#include <GLES3/gl3.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/render/canvas.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/frame_stats.h"
#include "engine/render/image.h"
#include "engine/render/painter.h"
#include "engine/render/program_store.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "support/expected_errors.h"
#include "support/temp_folder.h"

namespace kest {
namespace {

constexpr Color kRed{1, 0, 0};
constexpr Color kGreen{0, 1, 0};
constexpr Color kBlue{0, 0, 1};

template <class T = Image>
Handle<T> Put(std::string name, Handle<Node> parent = nullptr, Vec2 position = {}, Color color = kWhite) {
  const Handle<Node> node = Node::Create(std::move(name), parent);
  node->SetSize({100, 100});
  node->SetAnchoredPosition(position);
  const Handle<T> graphic = node->Add<T>();
  graphic->SetColor(color);
  return graphic;
}

std::string DrawOrder() {
  std::string names;
  for (const DrawItem& item : DrawList()) names += item.graphic->Name();
  return names;
}

// Red, green and blue from 0 to 9 at a world position.
std::string ColorAt(const Bitmap& picture, Vec2 world) {
  const Vec2 point = Display::Current()->WorldToWindow(world);
  const Color color = picture.At(point.x, point.y);
  std::string digits;
  for (const float channel : {color.r, color.g, color.b}) digits += '0' + static_cast<int>(channel * 9 + 0.3f);
  return digits;
}

TEST(DrawListTest, SortsByCameraThenOrderThenTree) {
  const Handle<Node> root = Put("a")->GetNode();
  const Handle<Canvas> raised = Put("b", root)->GetNode()->Add<Canvas>();
  Put("c", raised->GetNode());
  const Handle<Image> d = Put("d", root);
  const Handle<Camera> camera = Node::Create("Camera")->Add<Camera>();
  Put("e")->GetNode()->Add<Canvas>()->SetCamera(camera);
  EXPECT_EQ(DrawOrder(), "abcde");

  raised->SetSortingOrder(5);
  EXPECT_EQ(DrawOrder(), "adebc");
  d->SetSortingOrder(6);
  camera->SetDepth(-1);
  EXPECT_EQ(DrawOrder(), "eabcd");
  camera->SetActive(false);
  raised->SetEnabled(false);
  EXPECT_EQ(DrawOrder(), "ad");
  d->GetNode()->DestroyNow();
  root->Get<Image>()->SetEnabled(false);
  EXPECT_EQ(DrawOrder(), "");
}

TEST(DrawListTest, AHigherLayerCoversEveryOrderOfALowerOne) {
  const Handle<Node> screen = Put("a")->GetNode();
  Put("b", screen)->GetNode()->Add<Canvas>()->SetSortingOrder(100);
  const Handle<Canvas> popups = Put("c")->GetNode()->Add<Canvas>();
  Put("d", popups->GetNode())->GetNode()->Add<Canvas>()->SetSortingOrder(-5);
  EXPECT_EQ(DrawOrder(), "dacb");
  popups->SetSortingLayer(1);
  EXPECT_EQ(DrawOrder(), "abdc");
  EXPECT_EQ(HitTest({0, 0})->Name(), "c");
}

TEST(DrawListTest, HitsRespectMasksGroupsAndTurnsWithoutMeshing) {
  FrameStats() = {};
  const Handle<Image> back = Put("back");
  back->GetNode()->Add<ClipMask>();
  const Handle<Image> front = Put("front", back->GetNode(), {60, 0});
  EXPECT_EQ(front, HitTest({30, 0}));
  EXPECT_EQ(HitTest({70, 0}), nullptr);

  front->GetNode()->SetRotation(45);
  EXPECT_EQ(front, HitTest({-5, 0}));
  EXPECT_EQ(back, HitTest({15, 45}));
  front->GetNode()->Add<Canvas>()->SetSortingOrder(1);
  EXPECT_EQ(front, HitTest({70, 0}));

  const Handle<CanvasGroup> group = back->GetNode()->Add<CanvasGroup>();
  group->interactable = false;
  EXPECT_FALSE(DrawList().back().interactable);
  group->blocksRaycasts = false;
  EXPECT_EQ(HitTest({30, 0}), nullptr);
  EXPECT_EQ(FrameStats().meshesBuilt, 0);
}

TEST(MeshTest, ShadowsLieBeneathAndDoNotPileUp) {
  const Handle<Image> image = Put("image", nullptr, {}, kRed.WithAlpha(0.5f));
  const Handle<Shadow> shadow = image->GetNode()->Add<Shadow>();
  image->GetMesh();
  shadow->SetEffectDistance({3, -4});
  const Mesh& mesh = image->GetMesh();
  ASSERT_EQ(mesh.indices.size(), 12);
  const Vertex under = mesh.vertices[mesh.indices[0]];
  const Vertex over = mesh.vertices[mesh.indices[6]];
  EXPECT_EQ(under.position - over.position, (Vec2{3, -4}));
  EXPECT_EQ(under.color, kBlack.WithAlpha(0.25f));
  EXPECT_EQ(over.color, kRed.WithAlpha(0.5f));

  shadow->SetEnabled(false);
  EXPECT_EQ(image->GetMesh().indices.size(), 6);
}

// A variable of the environment set, or unset for null, until it goes.
class Setenv {
 public:
  Setenv(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    value ? setenv(name, value, /*overwrite=*/1) : unsetenv(name);
  }
  ~Setenv() { was_ ? setenv(name_, was_->c_str(), /*overwrite=*/1) : unsetenv(name_); }
  Setenv(const Setenv&) = delete;
  Setenv& operator=(const Setenv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> was_;
};

// A new user has no cache folder yet: the driver is handed its folder for shaders made, where it would otherwise say
// on the terminal that it cannot make one and keep none. A folder the user chose is left to the driver.
TEST(DriversShaders, AreKeptInAFolderMadeBeforeTheDriverIsTold) {
  const test::TempFolder home;
  const std::filesystem::path cache = home / "new-user/.cache";
  const Setenv ours("XDG_CACHE_HOME", cache.c_str());
  {
    const Setenv unset("MESA_SHADER_CACHE_DIR", nullptr);
    KeepTheDriversShadersWithOurs();
    ASSERT_NE(std::getenv("MESA_SHADER_CACHE_DIR"), nullptr);
    EXPECT_EQ(std::filesystem::path(std::getenv("MESA_SHADER_CACHE_DIR")), cache / "kest/driver");
    EXPECT_TRUE(std::filesystem::is_directory(cache / "kest/driver"));
  }
  const Setenv chosen("MESA_SHADER_CACHE_DIR", (home / "chosen").c_str());
  KeepTheDriversShadersWithOurs();
  EXPECT_EQ(std::filesystem::path(std::getenv("MESA_SHADER_CACHE_DIR")), home / "chosen");
  EXPECT_FALSE(std::filesystem::exists(home / "chosen"));
}

class DrawingTest : public testing::Test {
 protected:
  void Write(const std::string& name, std::string_view text) { std::ofstream(folder_.Path() / name) << text; }

  void SetUp() override {
    std::filesystem::create_directory(folder_.Path() / "Atlas");
    // Red on the top half, green below.
    Bitmap page = Bitmap::Filled(32, 32, kGreen);
    std::ranges::copy(Bitmap::Filled(32, 16, kRed).pixels, page.pixels.begin());
    SavePng(page, folder_.Path() / "Atlas/Art.0.png");
    Write("Atlas/Art.atlas", "page 32 32\nsprite flag 0 0 0 32 32 0 0 0 0 2\nsprite frame 0 0 0 32 32 0 18 0 0 1\n");
    Resources::MountFolder(folder_.Path()).AddTo(mounts_);
  }

  test::TempFolder folder_;
  CompositeDisposable mounts_;
};

TEST_F(DrawingTest, ASpriteOfAnAtlasAskedForWaitsUntilItIsBound) {
  std::vector<std::pair<std::string, SpriteAtlas::Binder>> asked;
  SpriteAtlas::SetRequester([&](std::string tag, SpriteAtlas::Binder bind) { asked.emplace_back(tag, bind); });
  const auto noRequester = std::shared_ptr<void>(nullptr, [](void*) { SpriteAtlas::SetRequester({}); });

  const Ref<Sprite> flag = Sprite::Find("Art/flag");
  ASSERT_TRUE(flag);
  EXPECT_TRUE(flag->pending);
  EXPECT_EQ(Sprite::Find("Art/flag"), flag);
  const Ref<Sprite> lost = Sprite::Find("Art/lost");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.front().first, "AtlasArt");
  const Handle<Image> image = Put("flag");
  image->SetSprite(flag);
  EXPECT_TRUE(image->GetMesh().indices.empty());
  EXPECT_EQ(image->Measure(kUnbounded), Vec2{});

  test::ExpectError("there is no sprite \"Art/lost\"");
  asked.front().second(SpriteAtlas::Find("Art"));
  EXPECT_FALSE(flag->pending);
  EXPECT_EQ(flag->size, (Vec2{16, 16}));
  EXPECT_EQ(image->Measure(kUnbounded), (Vec2{16, 16}));
  EXPECT_EQ(image->GetMesh().indices.size(), 6);
  EXPECT_TRUE(lost->pending);
  EXPECT_EQ(Sprite::Find("Art/frame")->size, (Vec2{32, 32}));
  EXPECT_EQ(asked.size(), 1);

  // Without a requester, an atlas is read as it is named.
  SpriteAtlas::SetRequester({});
  EXPECT_FALSE(Sprite::Find("Art/frame")->pending);
}

TEST_F(DrawingTest, BrokenArtIsReportedWithItsFile) {
  EXPECT_EQ(Sprite::Load("Art/flag")->size, (Vec2{16, 16}));
  Write("Atlas/Bad.atlas", "\nsprite lost 3 0 0 8 8 0 0 0 0 1\n");
  Write("junk.png", "no picture");
  for (const char* error : {"Atlas/Bad.atlas: line 2", "junk", "Art/none"}) test::ExpectError(error);
  EXPECT_FALSE(Sprite::Find("Bad/lost"));
  EXPECT_FALSE(Texture::Find("junk"));
  EXPECT_FALSE(Sprite::Load("Art/none"));

  // Only the header and the chunks' lengths are read until it is drawn: spoilt data inside a chunk shows then.
  std::string spoilt = *Resources::Read("Atlas/Art.0.png");
  spoilt.replace(spoilt.find("IDAT") + 4, 8, 8, '\xff');
  Write("spoilt.png", spoilt);
  Put("spoilt")->SetSprite(Sprite::Load("spoilt"));
  MainLoop::Tick(0);
  EXPECT_EQ(test::ErrorCount("spoilt.png"), 0);
  test::ExpectError("spoilt.png");
  Screenshot();
}

TEST_F(DrawingTest, EverythingIsDrawnInOneCall) {
  const Ref<Sprite> flag = Sprite::Load("Art/flag");
  Put("flag", nullptr, {-300, 500})->SetSprite(flag);
  Put("sliced", nullptr, {-150, 500})->SetSprite(Sprite::Load("Art/frame"));
  const Handle<Image> grey = Put("grey", nullptr, {0, 500});
  grey->SetSprite(flag);
  grey->effect.tone = Tone::Grayscale;

  const Handle<Image> dial = Put("dial", nullptr, {-300, 300}, kBlue);
  dial->SetFillMethod(FillMethod::Clockwise);
  dial->SetFillAmount(0.75f);
  Put("bar", nullptr, {-150, 300}, kBlue)->SetFillAmount(0.3f);
  Put<Panel>("ring", nullptr, {0, 300}, kGreen)->EditStyle() = {.radius = 99, .borderWidth = 10, .borderColor = kRed};

  const Handle<Node> mask = Put("mask", nullptr, {-300, 0}, kRed)->GetNode();
  mask->Add<ClipMask>()->radius = 50;
  Put("light", mask, {50, 0}, kGreen)->blend = Blend::Additive;
  Put("faded", nullptr, {0, 0})->GetNode()->Add<CanvasGroup>()->alpha = 0.5f;

  const Handle<Text> text = Put<Text>("text", nullptr, {0, -300}, kGreen);
  text->EditFormat() = {.size = 200,
                        .align = TextAlign::Center,
                        .overflow = TextOverflow::Overflow,
                        .outlineWidth = 20,
                        .outlineColor = kBlue};
  text->SetText("I");

  FrameStats() = {};
  const Bitmap picture = Screenshot();
  EXPECT_EQ(FrameStats().drawCalls, 1);
  const std::pair<Vec2, std::string_view> expected[] = {
      {{-300, 520}, "900"}, {{-300, 480}, "090"}, {{-150, 540}, "900"}, {{-150, 520}, "090"}, {{0, 480}, "555"},
      {{-280, 320}, "009"}, {{-320, 280}, "009"}, {{-320, 320}, "000"}, {{-175, 300}, "009"}, {{-165, 300}, "000"},
      {{0, 300}, "090"},    {{45, 300}, "900"},   {{45, 345}, "000"},   {{-280, 0}, "990"},   {{-255, 45}, "900"},
      {{-230, 0}, "000"},   {{0, 0}, "444"},      {{0, -300}, "090"},   {{20, -300}, "009"},  {{35, -300}, "000"},
  };
  for (const auto& [where, color] : expected) EXPECT_EQ(ColorAt(picture, where), color) << where.x << " " << where.y;

  FrameStats() = {};
  dial->GetNode()->SetAnchoredPosition({200, 0});
  EXPECT_EQ(ColorAt(Screenshot(), {220, 20}), "009");
  EXPECT_EQ(FrameStats().meshesBuilt + FrameStats().sorts, 0);
}

TEST_F(DrawingTest, SeveralBatchesKeepTheirOrderInALetterboxedWindow) {
  Screenshot();
  Display::Current()->Resize(800, 640);
  Handle<RawImage> last;
  for (int i = 0; i <= 9; ++i) {
    last = Put<RawImage>("raw", nullptr, {i * 50.0f - 250, 0});
    last->SetTexture(MakeRef<Texture>(Bitmap::Filled(2, 2, {i / 9.0f, 0, 1})));
  }
  const Handle<Image> blurred = Put("blurred", nullptr, {0, 300});
  blurred->SetSprite(Sprite::Load("Art/flag"));
  blurred->effect = {.blur = Blur::Fast, .blurRadius = 6};
  Put("beyond", nullptr, {360, 0});
  const Handle<Panel> large = Put<Panel>("large", nullptr, {0, -400}, kGreen);
  large->GetNode()->SetSize({600, 300});
  large->EditStyle() = {
      .radius = 20, .borderWidth = 8, .borderColor = kRed, .shadowColor = kBlue, .shadowOffset = {0, -60}};

  const Bitmap picture = Screenshot();
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(ColorAt(picture, {i * 50.0f - 275, 0}), std::to_string(i) + "09");
  EXPECT_EQ(ColorAt(picture, {0, 310}), "630");
  EXPECT_EQ(ColorAt(picture, {0, -400}), "090");
  EXPECT_EQ(ColorAt(picture, {-296, -400}), "900");
  EXPECT_EQ(ColorAt(picture, {0, -556}), "009");
  EXPECT_EQ(ColorAt(picture, {350, 0}), "999");
  EXPECT_EQ(ColorAt(picture, {370, 0}), "000");
  EXPECT_EQ(Display::Current()->WindowToWorld({220, 0}), (Vec2{-360, 640}));

  last->GetTexture()->SetPixels(Bitmap::Filled(1, 1, kGreen.WithAlpha(0.5f)));
  EXPECT_EQ(ColorAt(Screenshot(), {225, 0}), "040");
  Display::Current()->Resize(kCanvasSize.x, kCanvasSize.y);
}

// The smaller levels cost a third more memory, and only a picture drawn at more than the square root of two texels to a
// pixel ever reads them: 24 on a side of 32 is 1.33, 22 is 1.45.
TEST_F(DrawingTest, OnlyPicturesDrawnSmallerAreMipmapped) {
  Screenshot();
  const std::string bytes = *Resources::Read("Atlas/Art.0.png");
  struct Case {
    Vec2 window;
    Vec2 node;
    float degrees;
    bool mipmapped;
  };
  const Case cases[] = {
      {kCanvasSize, {32, 32}, 0, false},    {kCanvasSize, {64, 32}, 0, false},     {kCanvasSize, {30, 30}, 0, false},
      {kCanvasSize, {16, 16}, 0, true},     {kCanvasSize, {64, 16}, 0, true},      {kCanvasSize, {20, 20}, 45, true},
      {kCanvasSize / 2, {32, 32}, 0, true}, {kCanvasSize * 2, {16, 16}, 0, false}, {kCanvasSize, {24, 24}, 0, false},
      {kCanvasSize, {22, 22}, 0, true},
  };
  for (const Case& test : cases) {
    Display::Current()->Resize(test.window.x, test.window.y);
    const Handle<RawImage> picture = Put<RawImage>("picture");
    picture->GetNode()->SetSize(test.node);
    picture->GetNode()->SetRotation(test.degrees);
    picture->SetTexture(Texture::FromFileBytes("case.png", bytes));
    const Bitmap shot = Screenshot();
    EXPECT_EQ(picture->GetTexture()->HasMipmaps(), test.mipmapped) << test.node.x << " in " << test.window.x;
    if (test.degrees == 0) {
      EXPECT_EQ(ColorAt(shot, {0, test.node.y / 4}), "900");
      EXPECT_EQ(ColorAt(shot, {0, -test.node.y / 4}), "090");
    }
    picture->GetNode()->Destroy();
  }
  Display::Current()->Resize(kCanvasSize.x, kCanvasSize.y);
}

// A program kept by an earlier launch is taken back as it is; one that the driver refuses, as from a damaged file, is
// compiled again and kept anew.
TEST_F(DrawingTest, ProgramsAreKeptForTheNextLaunch) {
  Screenshot();
  const test::TempFolder folder;
  ProgramStore::KeepIn(folder.Path());
  const std::string vertex = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
  const std::string fragment =
      "#version 300 es\nprecision mediump float;\nuniform vec4 tint;\nout vec4 result;\nvoid main() { result = tint; "
      "}\n";
  const int before = ProgramStore::TakenBack();
  std::vector<GLuint> programs{ProgramStore::Link(vertex, fragment)};
  EXPECT_EQ(ProgramStore::TakenBack(), before);
  const std::vector<std::filesystem::path> kept = ListFiles(folder.Path());
  ASSERT_EQ(kept.size(), 1);
  programs.push_back(ProgramStore::Link(vertex, fragment));
  EXPECT_EQ(ProgramStore::TakenBack(), before + 1);

  WriteFile(kept[0], "damaged");
  programs.push_back(ProgramStore::Link(vertex, fragment));
  EXPECT_EQ(ProgramStore::TakenBack(), before + 1);
  EXPECT_NE(ReadFile(kept[0]), "damaged");
  programs.push_back(ProgramStore::Link(vertex, fragment + "// another\n"));
  EXPECT_EQ(ListFiles(folder.Path()).size(), 2);
  for (const GLuint program : programs) EXPECT_GE(glGetUniformLocation(program, "tint"), 0);

  // The compiler's tables go after a quiet spell, and come back for the next compile.
  ASSERT_TRUE(ProgramStore::HoldsCompiler());
  const double now = 1e7;
  ProgramStore::ReleaseCompilerWhenQuiet(now);
  ProgramStore::ReleaseCompilerWhenQuiet(now + ProgramStore::kQuietSeconds - 1);
  EXPECT_TRUE(ProgramStore::HoldsCompiler());
  ProgramStore::ReleaseCompilerWhenQuiet(now + ProgramStore::kQuietSeconds);
  EXPECT_FALSE(ProgramStore::HoldsCompiler());
  programs.push_back(ProgramStore::Link(vertex, fragment + "// after a quiet spell\n"));
  EXPECT_TRUE(ProgramStore::HoldsCompiler());
  EXPECT_GE(glGetUniformLocation(programs.back(), "tint"), 0);

  ProgramStore::KeepIn({});
  for (const GLuint program : programs) glDeleteProgram(program);
  glDeleteProgram(ProgramStore::Link(vertex, fragment + "// kept nowhere\n"));
  EXPECT_EQ(ListFiles(folder.Path()).size(), 3);
}

// A closed window's pictures need no GPU copy; one shown again is decoded again and looks the same.
TEST_F(DrawingTest, PicturesNotShownForAMinuteLeaveTheGpu) {
  const std::string bytes = *Resources::Read("Atlas/Art.0.png");
  const Handle<RawImage> kept = Put<RawImage>("kept", nullptr, {-200, 0});
  kept->SetTexture(Texture::FromFileBytes("kept.png", bytes));
  const Handle<RawImage> closed = Put<RawImage>("closed", nullptr, {200, 0});
  const Ref<Texture> picture = Texture::FromFileBytes("closed.png", bytes);
  closed->SetTexture(picture);
  // Made on the bench's clock: the sweeps go at most once a second.
  const double start = 1e7;
  const auto show = [](double now) {
    Texture::ForgetUnshown(now);
    const Bitmap shot = Screenshot();
    Display::Current()->GetPainter().Fingerprint();
    return shot;
  };
  show(start);
  ASSERT_TRUE(picture->IsOnGpu());
  closed->GetNode()->SetActive(false);
  show(start + Texture::kForgottenAfterSeconds - 2);
  show(start + Texture::kForgottenAfterSeconds - 1);
  EXPECT_TRUE(picture->IsOnGpu());
  show(start + Texture::kForgottenAfterSeconds + 1);
  EXPECT_FALSE(picture->IsOnGpu());
  EXPECT_TRUE(kept->GetTexture()->IsOnGpu());

  closed->GetNode()->SetActive(true);
  const Bitmap shot = show(start + Texture::kForgottenAfterSeconds + 3);
  EXPECT_TRUE(picture->IsOnGpu());
  EXPECT_EQ(ColorAt(shot, {200, 25}), "900");
  EXPECT_EQ(ColorAt(shot, {200, -25}), "090");

  // A main loop that starts again starts its clock again, and what it hides from then on goes all the same.
  closed->GetNode()->SetActive(false);
  show(0);
  show(Texture::kForgottenAfterSeconds - 1);
  EXPECT_TRUE(picture->IsOnGpu());
  show(Texture::kForgottenAfterSeconds + 1);
  EXPECT_FALSE(picture->IsOnGpu());
}

// An SVG is drawn from the reading that measured it, and drawn from it again once it comes back to the GPU.
TEST_F(DrawingTest, AnSvgIsDrawnFromTheReadingThatMeasuredIt) {
  const Ref<Texture> picture =
      Texture::FromFileBytes("halves.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16">)"
                                           R"(<rect width="32" height="8" fill="#f00"/><rect y="8" width="32" )"
                                           R"(height="8" fill="#0f0"/></svg>)");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Size(), Vec2(32, 16));
  EXPECT_FALSE(Texture::FromFileBytes("broken.svg", R"(<svg width="4" height="4"><path d="M0"/></svg>)"));
  const Handle<RawImage> shown = Put<RawImage>("halves");
  shown->SetTexture(picture);
  const double start = 1e7;
  for (const double now : {start, start + Texture::kForgottenAfterSeconds + 3}) {
    Texture::ForgetUnshown(now);
    const Bitmap shot = Screenshot();
    EXPECT_TRUE(picture->IsOnGpu());
    EXPECT_EQ(ColorAt(shot, {0, 25}), "900") << now - start;
    EXPECT_EQ(ColorAt(shot, {0, -25}), "090") << now - start;
    shown->GetNode()->SetActive(false);
    Texture::ForgetUnshown(now + 1);
    Screenshot();
    Texture::ForgetUnshown(now + Texture::kForgottenAfterSeconds + 2);
    Screenshot();
    EXPECT_FALSE(picture->IsOnGpu());
    shown->GetNode()->SetActive(true);
  }
}

// A downloaded picture is decoded on a worker; once on the GPU only its file's bytes stay, to decode it again.
TEST_F(DrawingTest, APictureDecodedAheadKeepsOnlyItsFileOnceDrawn) {
  const std::string bytes = *Resources::Read("Atlas/Art.0.png");
  const auto picture = MakeRef<Texture>("banner.png", DecodePicture(bytes), bytes);
  const std::size_t pixels = std::size_t{Bitmap::kBytesPerPixel} * 32 * 32;
  EXPECT_GE(picture->HeldBytes(), pixels + bytes.size());
  const Handle<RawImage> banner = Put<RawImage>("banner");
  banner->SetTexture(picture);
  const double start = 1e7;
  const auto show = [](double now) {
    Texture::ForgetUnshown(now);
    return Screenshot();
  };
  for (const double now : {start, start + Texture::kForgottenAfterSeconds + 3}) {
    const Bitmap shot = show(now);
    EXPECT_TRUE(picture->IsOnGpu());
    EXPECT_GE(picture->HeldBytes(), bytes.size()) << now - start;
    EXPECT_LT(picture->HeldBytes(), pixels) << now - start;
    EXPECT_EQ(ColorAt(shot, {0, 25}), "900") << now - start;
    EXPECT_EQ(ColorAt(shot, {0, -25}), "090") << now - start;
    // Hidden for over a minute, it leaves the GPU and is decoded from its file when shown again.
    banner->GetNode()->SetActive(false);
    show(now + 1);
    show(now + Texture::kForgottenAfterSeconds + 2);
    EXPECT_FALSE(picture->IsOnGpu());
    banner->GetNode()->SetActive(true);
  }
}

// A glyph page holds bytes only for the rows glyphs have reached; each write still reaches the GPU whole.
TEST_F(DrawingTest, AGlyphPageShowsWhatIsWrittenBeforeAndAfterItIsDrawn) {
  constexpr int kSide = 8;
  const auto ink = [](int width, int height) { return std::vector<std::uint8_t>(width * height, 255); };
  const auto row = [](int index) { return 50 - (index + 0.5f) * 100 / kSide; };
  const auto page = MakeRef<Texture>(kSide);
  page->WriteRegion(0, 0, kSide, ink(kSide, 2));
  Put<RawImage>("page")->SetTexture(page);
  EXPECT_EQ(ColorAt(Screenshot(), {0, row(1)}), "900");

  page->WriteRegion(2, 5, 4, ink(4, 2));
  const Bitmap picture = Screenshot();
  EXPECT_EQ(ColorAt(picture, {0, row(0)}), "900");
  for (const int blank : {3, 4, 7}) EXPECT_EQ(ColorAt(picture, {0, row(blank)}), "000") << blank;
  EXPECT_EQ(ColorAt(picture, {0, row(6)}), "900");
  EXPECT_EQ(ColorAt(picture, {-44, row(6)}), "000");
}

// Without a GPU a frame costs many cores, so a screen where nothing changes is neither drawn nor shown again.
TEST_F(DrawingTest, AStillScreenIsNotDrawnAgain) {
  Screenshot();
  Display& display = *Display::Current();
  const Handle<RawImage> picture = Put<RawImage>("picture");
  picture->SetTexture(MakeRef<Texture>(Bitmap::Filled(2, 2, kBlue)));
  const Handle<Text> text = Put<Text>("text", nullptr, {0, -300});
  text->SetText("A");
  const auto drawsAfter = [&](const std::function<void()>& change) {
    change();
    MainLoop::Tick(0);
    FrameStats() = {};
    display.Present();
    return FrameStats().drawCalls > 0;
  };
  EXPECT_TRUE(drawsAfter([] {}));
  EXPECT_FALSE(drawsAfter([] {}));
  EXPECT_TRUE(drawsAfter([&] { picture->GetNode()->SetAnchoredPosition({10, 0}); }));
  EXPECT_FALSE(drawsAfter([] {}));
  EXPECT_TRUE(drawsAfter([&] { picture->SetColor(kRed); }));
  EXPECT_TRUE(drawsAfter([&] { picture->GetTexture()->SetPixels(Bitmap::Filled(2, 2, kGreen)); }));
  // New glyphs land on a page that is already drawn.
  EXPECT_TRUE(drawsAfter([&] { text->SetText("AB"); }));
  EXPECT_FALSE(drawsAfter([] {}));
  EXPECT_TRUE(drawsAfter([&] { display.Invalidate(); }));
  EXPECT_TRUE(drawsAfter([&] { display.Resize(360, 640); }));
  EXPECT_FALSE(drawsAfter([] {}));
  display.Resize(kCanvasSize.x, kCanvasSize.y);
}

// While the player is away, a screen that never stops moving is drawn about once a second.
TEST_F(DrawingTest, AMovingScreenIsDrawnSeldomWhileThePlayerIsAway) {
  Screenshot();
  Display& display = *Display::Current();
  const Handle<RawImage> picture = Put<RawImage>("picture");
  picture->SetTexture(MakeRef<Texture>(Bitmap::Filled(2, 2, kBlue)));
  int frame = 0;
  const auto drawsAfter = [&](double seconds) {
    picture->GetNode()->SetAnchoredPosition({float(++frame), 0});
    MainLoop::Tick(seconds);
    FrameStats() = {};
    display.Present();
    return FrameStats().drawCalls > 0;
  };
  EXPECT_TRUE(drawsAfter(0.1));
  display.SetResting(true);
  EXPECT_FALSE(drawsAfter(0.5));
  EXPECT_TRUE(drawsAfter(0.6));
  EXPECT_FALSE(drawsAfter(0.1));
  display.SetResting(false);
  EXPECT_TRUE(drawsAfter(0.1));
  EXPECT_TRUE(drawsAfter(0.1));
}

// A frame paints again from the corners of the one before what neither moved nor changed, and only recolours them
// through a fade; what moved, changed or lost its place in the buffer is painted anew.
TEST_F(DrawingTest, CornersKeptFromTheFrameBeforeFollowWhatChanged) {
  const Ref<Texture> white = MakeRef<Texture>(Bitmap::Filled(2, 2, kWhite));
  // Plain at first, so that its texture, when it comes, takes the unit that the other one had.
  const Handle<Image> before = Put("before", nullptr, {-200, 0});
  const Handle<Node> group = Node::Create("group");
  group->SetSize({300, 300});
  group->Add<ClipMask>();
  const Handle<RawImage> front = Put<RawImage>("front", group, {}, kBlue);
  front->SetTexture(white);
  Screenshot();

  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::pair<Vec2, std::string_view>> colors;
    int kept;
  };
  const Step steps[] = {
      {"still", [] {}, {{{0, 0}, "009"}, {{-200, 0}, "999"}}, 2},
      {"faded", [&] { group->Add<CanvasGroup>()->alpha = 0.5f; }, {{{0, 0}, "004"}, {{-200, 0}, "999"}}, 2},
      {"moved", [&] { front->GetNode()->SetAnchoredPosition({100, 0}); }, {{{0, 0}, "000"}, {{100, 0}, "004"}}, 1},
      {"another unit",
       [&] { before->SetSprite(Sprite::Load("Art/flag")); },
       {{{100, 0}, "004"}, {{-200, 20}, "900"}},
       1},
      {"first in the buffer", [&] { before->GetNode()->SetActive(false); }, {{{100, 0}, "004"}, {{-200, 0}, "000"}}, 1},
      {"behind again", [&] { before->GetNode()->SetActive(true); }, {{{100, 0}, "004"}, {{-200, 20}, "900"}}, 0},
      {"recoloured", [&] { front->SetColor(kRed); }, {{{100, 0}, "400"}}, 1},
      {"clipped", [&] { group->SetSize({220, 300}); }, {{{100, 0}, "400"}, {{130, 0}, "000"}}, 1},
  };
  for (const Step& step : steps) {
    step.change();
    FrameStats() = {};
    const Bitmap picture = Screenshot();
    EXPECT_EQ(FrameStats().meshesKept, step.kept) << step.what;
    for (const auto& [where, color] : step.colors)
      EXPECT_EQ(ColorAt(picture, where), color) << step.what << " " << where.x;
  }
}

// Through a fade, kept corners are recoloured by their runs of one colour, found when they were placed: a shadow
// and its picture keep their own colours however often the alpha moves.
TEST_F(DrawingTest, AFadeRecoloursEachRunOfKeptCorners) {
  const Handle<Image> image = Put("shadowed", nullptr, {}, kRed);
  const Handle<Shadow> shadow = image->GetNode()->Add<Shadow>();
  shadow->SetEffectColor(kGreen);
  shadow->SetEffectDistance({60, 0});
  const Handle<CanvasGroup> fade = image->GetNode()->Add<CanvasGroup>();
  Screenshot();

  struct Step {
    float alpha;
    std::string_view picture, shadow;
  };
  const Step steps[] = {{0.5f, "400", "040"}, {0.25f, "200", "020"}, {1, "900", "090"}, {0.5f, "400", "040"}};
  for (const Step& step : steps) {
    fade->alpha = step.alpha;
    FrameStats() = {};
    const Bitmap picture = Screenshot();
    EXPECT_EQ(FrameStats().meshesKept, 1) << step.alpha;
    EXPECT_EQ(ColorAt(picture, {-30, 0}), step.picture) << step.alpha;
    EXPECT_EQ(ColorAt(picture, {80, 0}), step.shadow) << step.alpha;
  }
}

// Quads side by side, each in the next of the textures and the next of the colours, so that the mesh's paints and
// colours change as often as a test needs.
class Patchwork : public Graphic {
 public:
  void Make(std::vector<Ref<Texture>> textures, std::vector<Color> colours, int quads) {
    textures_ = std::move(textures);
    colours_ = std::move(colours);
    quads_ = quads;
    SetMeshDirty();
  }

 protected:
  void BuildMesh(Mesh& mesh) override {
    for (int i = 0; i < quads_; ++i) {
      mesh.Use(textures_[i % textures_.size()]);
      const float left = -50 + 100.0f * i / quads_;
      mesh.AddRect({{left, -50}, {left + 100.0f / quads_, 50}}, {{0, 0}, {1, 1}}, colours_[i % colours_.size()]);
    }
  }

 private:
  std::vector<Ref<Texture>> textures_;
  std::vector<Color> colours_;
  int quads_ = 0;
};

// A frame painted from the corners and indices of the one before is the frame painted anew, byte for byte, through
// fades, moves, meshes shifting in the buffer and paints that change their texture unit.
TEST_F(DrawingTest, AFramePaintedFromTheOneBeforeIsTheFramePaintedAnew) {
  std::vector<Ref<Texture>> textures;
  for (int i = 0; i < 10; ++i) textures.push_back(MakeRef<Texture>(Bitmap::Filled(2, 2, {i / 9.0f, 0, 1})));
  // Filled round, so that its indices are no quad's, and what follows it cannot take them for its own.
  const Handle<Image> first = Put("first", nullptr, {-200, 400});
  first->SetFillMethod(FillMethod::Clockwise);
  first->SetFillAmount(0.6f);
  const Handle<Node> group = Node::Create("group");
  group->SetSize({600, 600});
  group->Add<ClipMask>()->radius = 20;
  const Handle<CanvasGroup> fade = group->Add<CanvasGroup>();
  const auto patchwork = [&](Vec2 position, std::vector<Ref<Texture>> paints, std::vector<Color> colours, int quads) {
    Put<Patchwork>("patchwork", group, position)->Make(std::move(paints), std::move(colours), quads);
  };
  // Few turns and runs, more than are kept, and more textures than a batch has units.
  patchwork({-100, 0}, {textures[0], textures[1], textures[2]}, {kRed, kGreen}, 6);
  patchwork({0, 0}, {textures[3], textures[4]}, {kRed, kGreen, kBlue}, 14);
  patchwork({100, 0}, {textures.begin() + 5, textures.end()}, {kBlue}, 5);
  const Handle<Text> text = Put<Text>("text", group, {0, -200}, kGreen);
  text->EditFormat() = {.size = 40, .outlineWidth = 3, .shadowColor = kBlack};
  text->SetText("<color=#f00>A</color>b<color=#00f>C</color>d<color=#f00>E</color>f<color=#0f0>G</color>");

  Screenshot();
  Painter& painter = Display::Current()->GetPainter();
  const auto paint = [&](bool anew) {
    if (anew) {
      for (const DrawItem& item : DrawList()) ForgetPainting(*item.graphic);
    }
    FrameStats() = {};
    painter.Begin();
    PaintScene(painter);
    return std::pair{painter.Fingerprint(), FrameStats().meshesKept};
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    // Whether anything can be kept: what comes after a mesh that grew or came back lies higher in the buffer.
    bool keeps = true;
  };
  const Step steps[] = {
      {"still", [] {}},
      {"faded", [&] { fade->alpha = 0.5f; }},
      {"faded further", [&] { fade->alpha = 0.25f; }},
      {"first moved", [&] { first->GetNode()->SetAnchoredPosition({-100, 400}); }},
      {"first textured, the others' units one up", [&] { first->SetSprite(Sprite::Load("Art/flag")); }},
      {"first gone, the others lower in the buffer", [&] { first->GetNode()->SetActive(false); }},
      {"first back, the others higher", [&] { first->GetNode()->SetActive(true); }, false},
      {"still again", [] {}},
  };
  paint(true);
  for (const Step& step : steps) {
    step.change();
    const auto [kept, keptMeshes] = paint(false);
    const auto [anew, keptAnew] = paint(true);
    EXPECT_EQ(kept, anew) << step.what;
    EXPECT_EQ(keptMeshes > 0, step.keeps) << step.what;
    EXPECT_EQ(keptAnew, 0) << step.what;
  }
}

// The painter's buffer grows onto large pages, then past the 22,000 corners of the first; the corners kept so far go
// with it.
TEST_F(DrawingTest, AScreenOfMoreCornersThanTheFirstBufferIsPaintedWhole) {
  constexpr int kSmallPictures = 6000;
  for (int i = 0; i < kSmallPictures; ++i) Put("small", nullptr, {-300, 0})->GetNode()->SetSize({10, 10});
  Put("last", nullptr, {}, kRed);
  for (const int kept : {0, kSmallPictures + 1}) {
    FrameStats() = {};
    const Bitmap picture = Screenshot();
    EXPECT_EQ(FrameStats().meshesKept, kept);
    EXPECT_EQ(ColorAt(picture, {0, 0}), "900") << kept;
    EXPECT_EQ(ColorAt(picture, {-300, 0}), "999") << kept;
  }
}

}  // namespace
}  // namespace kest
