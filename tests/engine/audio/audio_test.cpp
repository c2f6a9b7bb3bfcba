/*
 * Checks sound sources, the mixer and the reading of WAV data without needing a sound device.
 * Sources move on with the frames of the clock, while Mixer::Mix is called directly to fill a
 * buffer that is compared value by value. Clips are built from samples or from file bytes written
 * out in the test.
 */
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "support/frames.h"

namespace kest {
namespace {

using namespace std::string_literals;

Handle<AudioSource> SourceOf(AudioClip clip) {
  const auto source = Node::Create("Speaker")->Add<AudioSource>();
  source->SetClip(Share(std::move(clip)));
  return source;
}

TEST(AudioSource, FollowsTheClockWithoutADevice) {
  const auto source = SourceOf({"Second", 100, 1, std::vector<std::int16_t>(100)});
  Clock::SetTimeScale(5);
  source->Play();
  // The clip is 100 samples at 100 a second, one second long. 30 frames make half of it despite
  // the time scale of 5, and the pause holds it there.
  test::RunFrames(30);
  source->Pause();
  test::RunFrames(120);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.5, 0.001);
  source->UnPause();
  test::RunFrames(29);
  EXPECT_TRUE(source->IsPlaying());
  test::RunFrames(2);
  EXPECT_FALSE(source->IsPlaying());

  source->SetLoop(true);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  source->SetTime(0.9f);
  source->StopAfter(2);
  // 90 frames are 1.5 seconds: 0.9 + 1.5 = 2.4, which the loop wraps to 0.4. The next 31 pass the
  // 2 seconds given to StopAfter.
  test::RunFrames(90);
  EXPECT_NEAR(source->Time(), 0.4, 0.001);
  test::RunFrames(31);
  EXPECT_FALSE(source->IsPlaying());
}

TEST(Mixer, AddsResamplesAndForgetsSources) {
  const auto ramp = SourceOf({"Ramp", Mixer::kSampleRate / 2, 1, {0, 16384}});
  const auto left = SourceOf({"Left", Mixer::kSampleRate, 2, {16384, 0}});
  left->SetLoop(true);
  ramp->Play();
  left->Play();
  left->SetVolume(0.25f);
  std::array<float, 10> output;
  Mixer::Mix(output);
  // Left and right values alternate. The looping source adds 0.5 * 0.25 = 0.125 on the left; the
  // ramp, at half the rate, adds 0, 0.25, 0.5, 0.5 to both sides and is over by the fifth pair.
  EXPECT_THAT(output, testing::ElementsAre(0.125, 0, 0.375, 0.25, 0.625, 0.5, 0.625, 0.5, 0.125, 0));

  left->GetNode()->DestroyNow();
  ramp->SetMute(true);
  ramp->Play();
  Mixer::Mix(output);
  EXPECT_THAT(output, testing::Each(0));
}

int ThreadCount() {
  // Linux lists one entry here for each thread of the process.
  const std::filesystem::directory_iterator threads("/proc/self/task");
  return static_cast<int>(std::distance(begin(threads), end(threads)));
}

// The sound drivers look for devices every second on a thread of their own while they are on: a game that found none
// must not leave them looking, a thousand small allocations a second for the rest of its run.
TEST(Mixer, LeavesNothingRunningWhenThereIsNoDevice) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "kest-no-such-device", 1);
  const int before = ThreadCount();
  EXPECT_FALSE(Mixer::OpenDevice());
  EXPECT_FALSE(Mixer::HasDevice());
  EXPECT_EQ(ThreadCount(), before);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("AUDIODEV");
}

TEST(AudioClip, ReadsWhatIsThereOfACutFile) {
  // An unknown chunk of odd size, with its padding byte, comes before the format, and the data
  // chunk claims far more bytes than follow. The s suffix keeps the zero bytes in the string.
  const std::string file =
      "RIFF....WAVEodd \1\0\0\0x\0fmt \20\0\0\0\1\0\1\0\100\37\0\0......\20\0data\377\377\377\377\1\0\376\377"s;
  const auto clip = AudioClip::FromFileBytes("Beep", file);
  EXPECT_EQ(clip->sampleRate, 8000);
  EXPECT_THAT(clip->samples, testing::ElementsAre(1, -2));
  // These cuts leave nothing, part of the header, part of the format chunk's tag and part of its
  // body.
  for (const int size : {0, 11, 25, 40})
    EXPECT_THROW(AudioClip::FromFileBytes("Beep", file.substr(0, size)), std::runtime_error);
}

// Without a sound device a clip keeps its length for what waits on it, and plays as silence.
TEST(AudioClip, ReadWithoutSamplesKeepsItsLength) {
  const std::string file = "RIFF....WAVEfmt \20\0\0\0\1\0\2\0\100\37\0\0......\20\0data\10\0\0\0\1\0\2\0\3\0\4\0"s;
  const auto heard = AudioClip::FromFileBytes("Beep", file);
  const auto unheard = AudioClip::FromFileBytes("Beep", file, false);
  EXPECT_THAT(heard->samples, testing::ElementsAre(1, 2, 3, 4));
  EXPECT_TRUE(unheard->samples.empty());
  EXPECT_EQ(unheard->FrameCount(), 2);
  EXPECT_FLOAT_EQ(unheard->Length(), heard->Length());

  // Mixing four frames takes the two-frame loop past its end, with no samples there to read.
  const auto source = SourceOf(*unheard);
  source->SetLoop(true);
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  std::array<float, 8> output;
  Mixer::Mix(output);
  EXPECT_THAT(output, testing::Each(0));
  source->GetNode()->DestroyNow();
}

}  // namespace
}  // namespace kest
