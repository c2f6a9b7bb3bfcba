/*
 * Checks video playback at two levels: the player component running in a scene, and the decoder
 * classes called directly with the bytes of the "Opening" clip. PictureAt hands out a picture only
 * when it differs from the one last given, so its answer depends on earlier calls and each decoder
 * compared here gets its own instance.
 */
#include <chrono>
#include <thread>

#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/render/display.h"
#include "engine/resources/resources.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_pictures.h"
#include "engine/video/video_player.h"
#include "support/frames.h"
#include "support/temp_folder.h"
#include "support/ui_test.h"

namespace kest {
namespace {

using Video = test::UiTest;

TEST_F(Video, PlaysByTheClockAndShowsThePictureThatIsDue) {
  const auto player = Build<VideoPlayer>(R"(<RawImage with="VideoPlayer" video="Opening" playOnEnable="true"/>)");
  EXPECT_TRUE(player->IsPlaying());
  // Playing is already reported while the clip is still being prepared, so the length and the
  // first picture are read only after this wait.
  ASSERT_TRUE(test::RunUntil([&] { return player->IsPrepared(); }));
  const Color night = Screenshot().At(100, 300);
  test::RunSeconds(player->Length() - 1.5);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_GT(Screenshot().At(100, 300).r, night.r + 0.2f);
  // Together with the run above this ends 0.1 seconds past the clip's length, where playback must
  // stop by itself.
  test::RunSeconds(1.6);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(Video, SeekingGivesTheSamePictureAsPlayingAndTheSoundIsWhole) {
  const auto bytes = Resources::Load<VideoClip>("Opening")->bytes;
  VideoDecoder played(bytes), sought(bytes);
  played.PictureAt(0);
  // One decoder moves forward from 0 while the other must come back from 6; both have to land on
  // the same pixels.
  sought.PictureAt(6);
  EXPECT_TRUE(played.PictureAt(1.51).value().pixels == sought.PictureAt(1.51).value().pixels);
  EXPECT_FALSE(played.PictureAt(1.52));
  EXPECT_NEAR(VideoDecoder::DecodeSound(bytes)->Length(), played.Length(), 0.2);
}

// Whether the pictures ahead are ready or not, the answer is the decoder's own: forward, back, and past a seek.
TEST_F(Video, PicturesDecodedAheadAreThoseTheDecoderGives) {
  const auto bytes = Resources::Load<VideoClip>("Opening")->bytes;
  VideoDecoder alone(bytes);
  VideoPictures ahead(std::make_shared<VideoDecoder>(bytes));
  // The order matters: a repeated time, small steps, a step back to 0.5, a jump to 4.0, then a
  // return to 1.51.
  for (const double seconds : {0.0, 0.0, 0.02, 0.1, 0.3, 0.31, 0.9, 0.5, 4.0, 4.2, 1.51, 1.52}) {
    SCOPED_TRACE(seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::optional<Bitmap> expected = alone.PictureAt(seconds), got = ahead.PictureAt(seconds);
    // Presence has to agree before either optional is dereferenced.
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (expected) EXPECT_TRUE(got->pixels == expected->pixels);
  }
}

TEST_F(Video, StopsWhenItsVideoCannotBeHadAndPlaysTheNext) {
  const auto player = Build<VideoPlayer>("<VideoPlayer/>");
  const auto givesUp = [&] {
    player->Play();
    // Being unprepared tells a failed load from a clip that simply reached its end.
    return test::RunUntil([&] { return !player->IsPlaying(); }) && !player->IsPrepared();
  };
  player->SetClip(Share(VideoClip{"Broken", std::make_shared<const std::string>("no video")}));
  EXPECT_TRUE(givesUp());
  player->SetUrl("http://127.0.0.1:1/trailer.mp4");
  EXPECT_TRUE(givesUp());

  const test::TempFolder folder;
  WriteFile(folder / "trailer.mp4", *Resources::Load<VideoClip>("Opening")->bytes);
  // The same player is reused after two failures, so this also shows that neither leaves it stuck.
  player->SetUrl(FileUrl(folder / "trailer.mp4"));
  EXPECT_FALSE(givesUp());
}

}  // namespace
}  // namespace kest
