/*
 * Packs small source trees written to a temporary folder and checks what comes out, largely
 * through the engine's own loaders. A test writes its sources with Write, packs and mounts them
 * with Run, then reads sprites, tables or files back; the pitch test asks Sounds directly instead.
 * Content's folder is global, so reads after a Run see the pack that it made last. Sources and
 * cache stay on disk between the runs of one test, which lets a test change one file and see what
 * is redone.
 */
#include "packer/packer.h"

#include "engine/io/files.h"
#include "engine/io/zip.h"
#include "engine/json/value.h"
#include "engine/render/sprite.h"
#include "engine/resources/content.h"
#include "engine/resources/resources.h"
#include "packer/cache.h"
#include "packer/sounds.h"
#include "support/temp_folder.h"

namespace kest::packer {
namespace {

using testing::HasSubstr;

// Red on the left half and clear on the right, so that a flip, a crop or a new colour shows at two
// sample points.
const std::string kSquare =
    R"(<svg viewBox="0 0 16 16" border="1 2 3 4"><rect id="r" width="8" height="16" fill="#FF0000"/></svg>)";

class Packer : public testing::Test {
 protected:
  Packer() {
    Write("settings.json", R"({"AssetBundleVersion": "7", "TableZipPassword": "secret"})");
    // The last pattern would take Voice_ files as well, yet they are expected in a bundle of their
    // own: Voice_A/line ends up in voice_a.ab.
    Write("bundles.txt", "app app settings.json\n* on-demand Voice_*/*\nmain updatable *\n");
  }

  void Write(const std::string& path, std::string_view text) { WriteFile(folder / "resources" / path, text); }

  // Gives how many things were not in the cache.
  int Run(const std::string& content = "content", const std::string& cacheFolder = "cache") {
    // Opened anew on the same folder each time: earlier results come back from disk, while the
    // misses counted are those of this run.
    Cache cache(folder / cacheFolder);
    Pack(folder / "resources", folder / content, cache);
    Content::SetFolder(folder / content);
    // The bundles of the pack before must go first, or a resource that is no longer packed could
    // still be found in them.
    mounts.Clear();
    mounts.Add(Content::MountAll());
    return cache.Misses();
  }

  // Keyed by path relative to the pack, so that two packs in different folders can be compared as
  // equal.
  Assets Output(const std::string& content) const {
    Assets files;
    for (const auto& file : ListFilesRecursively(folder / content)) {
      files[file.lexically_relative(folder / content)] = ReadFile(file);
    }
    return files;
  }

  // The colour of a packed sprite, at fractions of its size from the top left.
  static Color ColourOf(std::string_view name, Vec2 at) {
    const Ref<Sprite> sprite = Sprite::Load(name);
    const Bitmap page = DecodePicture(*Resources::Read(sprite->texture->Name()));
    // The sprite is a part of its page, so the fractions go through its uv rectangle: {0.25, 0.5}
    // of a 16 by 16 sprite is 4 pixels right and 8 down from its corner there. A fraction of 1
    // would already read the pixel past its edge.
    const Vec2 pixel = (sprite->uv.min + sprite->uv.Size() * at) * Vec2(page.width, page.height);
    return page.At(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
  }

  test::TempFolder folder;
  // Declared after the folder, so destroyed before it: the mounts are let go while their files
  // still exist.
  CompositeDisposable mounts;
};

TEST_F(Packer, MakesSpritesThatTheEngineFinds) {
  Write("art/Icon/Gem/red.svg", kSquare);
  Write("art/Icon/_dot.svg", R"(<svg width="4" height="4"><defs><rect id="r" width="2" height="4" fill="#fff"/></defs>
                                <use href="#r" x="2"/></svg>)");
  // For "marked", the dot is laid over x 0 to 8 and y 8 to 16 of the red square, and the crop
  // keeps just that part. The dot's own left half is clear, so red shows there and white on the
  // right.
  Write("art/Icon/list.txt", R"(palette sea #ff0000=#0000ff
                                Sea/* Gem/* palette=sea
                                green,grass Gem/red hue=120 flip=1
                                marked Gem/red _dot@0,8,8 crop=0,8,8,8 size=32
                                apple 🍎
                                wall Gem/red size=600)");
  Run();

  constexpr Vec2 kLeft{0.25f, 0.5f};
  constexpr Vec2 kRight{0.75f, 0.5f};
  EXPECT_EQ(Sprite::Load("Icon/Sea/red")->size, (Vec2{16, 16}));
  EXPECT_EQ(Sprite::Load("Icon/Sea/red")->border, (Insets{1, 2, 3, 4}));
  EXPECT_EQ(ColourOf("Icon/Gem/red", kLeft), (Color{1, 0, 0}));
  EXPECT_EQ(ColourOf("Icon/Gem/red", kRight).a, 0);
  EXPECT_EQ(ColourOf("Icon/Sea/red", kLeft), (Color{0, 0, 1}));
  EXPECT_EQ(ColourOf("Icon/grass", kRight), (Color{0, 1, 0}));
  EXPECT_EQ(ColourOf("Icon/marked", kLeft), (Color{1, 0, 0}));
  EXPECT_EQ(ColourOf("Icon/marked", kRight), kWhite);
  EXPECT_GT(ColourOf("Icon/apple", {0.5f, 0.6f}).r, 0.8f);
  EXPECT_FALSE(Sprite::Find("Icon/_dot"));
  EXPECT_EQ(Sprite::Load("Icon/wall")->texture->Size(), (Vec2{600, 600}));
}

TEST_F(Packer, PutsStringsAndTablesWhereTheClientLooks) {
  Write("strings/builtin.txt", "1 Loading");
  // The id decides the table: 2 goes to String and 20000000 to StoryString, while builtin.txt has
  // a table of its own outside the zip.
  Write("strings/mail.txt", "# Mail\n2  Say \"hi\"\\nagain\n20000000 Once");
  Write("tables/Char.json", R"([{"Id":1}])");
  Run();
  const std::string info = ReadFile(Content::ServerFolder() / Content::kTableSyncInfo);
  const auto zip = Content::ServerFolder() / Content::kTableSyncBundle;

  // The outer zip needs the password; the tables.zip inside it opens without one.
  EXPECT_THROW(ZipReader::FromFile(zip).Read("tables.zip"), IoError);
  EXPECT_EQ(ZipReader::FromFile(zip, "secret").Read("_bundleInfo.json"), info);
  const ZipReader tables = ZipReader::FromMemory(ZipReader::FromFile(zip, "secret").Read("tables.zip"));
  EXPECT_EQ(tables.Read("Char.json"), Resources::Read("Table/Char.json"));
  EXPECT_EQ(json::Parse(tables.Read("String_Korean.json")), json::Parse(R"([{"Id":2,"Str":"Say \"hi\"\nagain"}])"));
  EXPECT_THAT(tables.Read("StoryString_English.json"), HasSubstr("Once"));
  EXPECT_THAT(*Resources::Read("Builtin/Table/AppString_Japanese.json"), HasSubstr("Loading"));

  Write("tables/Char.json", R"([{"Id":2}])");
  Run();
  EXPECT_NE(ReadFile(Content::ServerFolder() / Content::kTableSyncInfo), info);
}

TEST_F(Packer, KeepsWhatOnlyTheServerReadsOutOfTheClientsReach) {
  const std::string season = R"({"events":[]})";
  // The catch-all row of bundles.txt must not pick this file up, nor may it slip in among the
  // tables.
  Write("server/Season.json", season);
  Write("tables/Char.json", R"([{"Id":1}])");
  Run();
  EXPECT_EQ(ReadFile(Content::ServerDataFolder() / "Season.json"), season);
  EXPECT_FALSE(FileExists(Content::ServerFolder() / "Season.json"));
  EXPECT_FALSE(Resources::Exists("Season.json"));
  EXPECT_FALSE(Resources::Exists("server/Season.json"));
  const auto zip = Content::ServerFolder() / Content::kTableSyncBundle;
  const ZipReader tables = ZipReader::FromMemory(ZipReader::FromFile(zip, "secret").Read("tables.zip"));
  EXPECT_THROW(tables.Read("Season.json"), IoError);
}

TEST_F(Packer, IsRepeatableAndRedoesOnlyWhatChanged) {
  Write("art/Icon/a.svg", kSquare);
  Write("art/Other/b.txt", "b 🍎");
  Write("templates/UI/Home.xml", "<Screen/>");
  Write("sounds/all.txt", "instrument tone noise=0.1\nsound Voice_A/line\n tone A4");
  Write("videos/Clip.txt", "sound Voice_A/line\nshot Icon/a 0.6 to=0.5,0.5,2 caption=\"Hello there\"");
  Run();
  // An empty cache makes everything again, so equal output means that nothing depends on the
  // moment of packing, not even the instrument's noise.
  Run("again", "other cache");
  EXPECT_TRUE(Output("content") == Output("again"));
  EXPECT_TRUE(Output("content").contains("server/Android/Ondemand/voice_a.ab"));
  EXPECT_THAT(Resources::Read("Clip.mp4").value_or(""), HasSubstr("moov"));

  Write("templates/UI/Home.xml", "<Popup/>");
  // A changed template costs no miss, yet the new text must be in the pack.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Resources::Read("UI/Home.prefab"), "<Popup/>");
  // A trailing space leaves the picture looking the same, but changed source bytes are enough to
  // redo it and what is built from it.
  Write("art/Icon/a.svg", kSquare + " ");
  EXPECT_EQ(Run(), 3) << "the picture, its page and the video";

  // The clip plays the sound, so it has to go along with it.
  std::filesystem::remove_all(folder / "resources/videos");
  std::filesystem::remove_all(folder / "resources/sounds");
  Run();
  EXPECT_FALSE(Resources::Exists("Voice_A/line.wav"));
}

TEST_F(Packer, PlaysNotesAtTheirPitchAndTime) {
  // At tempo 60 a beat lasts a second: A4 for one, a rest for one, then A5 for half of one, 2.5
  // seconds in all.
  Write("sounds/all.txt", "instrument tone\nsound Tune tempo=60 loop=1\n tone A4 -\n | A5:0.5");
  const std::vector<float> samples = Sounds(folder / "resources/sounds").Synthesise("Tune");
  const auto hertzFrom = [&](double seconds) {
    int rises = 0;
    const int first = static_cast<int>(seconds * kSampleRate);
    // Counts the upward zero crossings in a quarter of a second. A4 gives about 110, times 4 is
    // 440; one crossing more or less shifts the result by 4, hence the tolerance below. The window
    // must end before the samples do, or at() throws.
    for (int i = first; i < first + kSampleRate / 4; ++i) rises += samples.at(i) <= 0 && samples.at(i + 1) > 0;
    return rises * 4;
  };
  EXPECT_EQ(samples.size(), kSampleRate * 5 / 2);
  EXPECT_NEAR(hertzFrom(0.5), 440, 4);
  EXPECT_EQ(hertzFrom(1.5), 0);
  EXPECT_NEAR(hertzFrom(2.1), 880, 4);
}

TEST_F(Packer, NamesTheFileAndLineOfAMistake) {
  // These two are valid by themselves; the first and third cases below clash with them.
  Write("strings/a.txt", "5 Five");
  Write("templates/A/Cell.xml", "<Row/>");
  const std::array<std::string, 3> cases[] = {
      {"strings/b.txt", "\n5 Again", "b.txt:2: the id 5 is already used at"},
      {"strings/b.txt", "Five", "b.txt:1: expected an id"},
      {"templates/B/Cell.xml", "<Row/>", "A/Cell.xml"},
      {"templates/B/Other.xml", "<Row>\n</Column>", "Other.xml:2"},
      {"tables/Char.json", "[{},\n{} {}]", "Char.json:2"},
      {"art/Icon/a.svg", "<svg viewBox='0 0 1 1'>\n<text/></svg>", "a.svg:2: cannot draw <text>"},
      {"art/Icon/a.svg", "<svg viewBox='0 0 1 1'><g id='a'><use href='#a'/><use href='#a'/></g></svg>",
       "a.svg:1: <use> refers to \"#a\", which holds it"},
      {"art/Icon/l.txt", "a missing", "l.txt:1: there is no picture 'missing'"},
      {"art/Icon/l.txt", "a b\nb a", "made from itself"},
      {"art/Icon/l.txt", "a é", "l.txt:1: the emoji font has no picture"},
      {"art/Icon/l.txt", "a 🍎 colour=1", "unknown option 'colour'"},
      {"sounds/s.txt", "instrument tone\nsound S\n tone H4", "s.txt:3: 'H4' is no note"},
  };
  for (const auto& [path, text, message] : cases) {
    Write(path, text);
    EXPECT_THAT([&] { Run(); }, testing::ThrowsMessage<std::runtime_error>(HasSubstr(message)));
    // Removed again, so that the next case fails by its own mistake alone.
    std::filesystem::remove(folder / "resources" / path);
  }
  // No run here succeeded, so a failed pack must not leave even a partial content folder.
  EXPECT_FALSE(std::filesystem::exists(folder / "content"));
}

TEST_F(Packer, DressesFiguresAndNamesTheLineOfABadOne) {
  Write("templates/Stick.rig.xml", R"(<rig><bone name="body"/><bone name="head" at="0,20"/></rig>)");
  Write("figures/style.svg", R"(<svg fill="#ffffff"/>)");
  // The coat spans x -10 to 10 and reaches 30 up from the body; the head spans x 0 to 10, from 20
  // to 40 up. The face is a square of 40 around (0, 20), so {0.4, 0.4} is x -4 at height 24, where
  // only the coat is, and {0.6, 0.4} is x 4, where the head lies over the coat.
  Write("figures/pieces.svg",
        R"(<svg><g id="Coat" bone="body" tint="1" colors="#ff0000"><rect x="-10" y="-30" width="20" height="30"/></g>
                                <g id="Head" bone="head" tint="skin"><rect y="-20" width="10" height="20"/></g></svg>)");
  const std::string base = "_Base rig=Stick order=body,head face=0,20,40 Head\n";
  Write("figures/cast.txt", base + "Ann _Base Coat:#0000ff skin=#00ff00");
  Run();
  EXPECT_EQ(ColourOf("SpriteChar/Face/Face_Ann", {0.4f, 0.4f}), (Color{0, 0, 1}));
  EXPECT_EQ(ColourOf("SpriteChar/Face/Face_Ann", {0.6f, 0.4f}), (Color{0, 1, 0}));

  for (const char* bad :
       {"Ann _Base", "Ann _Base Hat skin=#ffffff", "Ann _Base skin=pink", "Ann _Base order=body skin=#ffffff"}) {
    Write("figures/cast.txt", base + bad);
    EXPECT_THAT([&] { Run(); }, testing::ThrowsMessage<PackError>(HasSubstr("cast.txt:2"))) << bad;
  }
}

}  // namespace
}  // namespace kest::packer
