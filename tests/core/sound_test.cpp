/*
 * Checks the sound manager by stepping time and looking at its audio sources, one for each kind of
 * sound. Music, voices, button clicks and battle effects are started as the game would start them,
 * and the tests then ask which clip plays, how loud it is and how far it has come. The fixture
 * does not add the manager by itself: a test that wants sound calls AddManager() first, and the
 * first test relies on there being none.
 */
#include <gmock/gmock.h>

#include "assets/asset_fx.h"
#include "assets/asset_manager.h"
#include "core/sound/sound_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/render/canvas.h"
#include "support/window_test.h"

namespace kest {
namespace {

using enum ESoundType;

constexpr char kMusicA[] = "Builtin/Sound/BGM/Title";
constexpr char kMusicB[] = "Sound/BGM/Lobby";

class Sound : public test::WindowTest {
 protected:
  static void AddManager() { Node::Create("Sound")->Add<KeSoundManager>(); }
  static Handle<AudioSource> Source(ESoundType type) { return KeSoundManager::GetAudioSrc(type); }
  // Which of the two pieces.
  static std::string Playing(ESoundType type) {
    // A stopped source may still hold its last clip, so whether it plays is asked first.
    if (!Source(type)->IsPlaying()) return "";
    return Source(type)->GetClip()->name == "Title" ? kMusicA : kMusicB;
  }
};

TEST_F(Sound, IsHarmlessWithoutTheManager) {
  EXPECT_FALSE(KeSoundManager::PlayTalkAsync(kMusicA).Get());
  KeSoundManager::PlayBgmAsync(kMusicA).Get();
  KeSoundManager::PlayUISound(ESoundSource::Stamp);
  KeSoundManager::StopBGM();
  EXPECT_EQ(KeSoundManager::GetVolume(BGM), 0.5f);
  // None of the calls above may create the manager on the side; the volume asked for is then the
  // default.
  EXPECT_FALSE(KeSoundManager::Existing());
}

TEST_F(Sound, MusicFadesOverAndResumesWhereItWasLeft) {
  AddManager();
  KeSoundManager::PlayBgmAsync(kMusicA, false, false);
  Step(2);
  KeSoundManager::PlayBgmAsync(kMusicB);
  Step(0.25);
  // A quarter of a second into the change, the old piece has dropped clearly below its full volume
  // of 0.5.
  EXPECT_LT(Source(BGM)->Volume(), 0.3f);

  // Asking for the old one again calls the change off.
  KeSoundManager::PlayBgmAsync(kMusicA);
  Step(0.75);
  EXPECT_EQ(Playing(BGM), kMusicA);
  EXPECT_EQ(Source(BGM)->Volume(), 0.5f);

  KeSoundManager::PlayBgmAsync(kMusicB);
  WaitUntil([] { return Playing(BGM) == kMusicB; });
  KeSoundManager::PlayBgmAsync(kMusicA);
  WaitUntil([] { return Playing(BGM) == kMusicA; });
  // The first piece has run for 2 + 0.25 + 0.75 = 3 seconds when the other is asked for, and about
  // half a second more while it fades out. The time during which the other piece plays does not
  // count.
  EXPECT_NEAR(Source(BGM)->Time(), 3.5, 0.1);

  KeSoundManager::PlayBgmAsync(kMusicB);
  // One frame lets the change begin, so the stop has to call off the waiting piece as well as the
  // one that still sounds.
  Frame();
  KeSoundManager::StopBGM();
  Step(1);
  EXPECT_EQ(Playing(BGM), "");
}

TEST_F(Sound, AVoiceYieldsToOneThatPlaysUnlessItMayCutIn) {
  AddManager();
  KeSoundManager::PlayTalkAsync(kMusicA);
  Frame();
  const auto skipped = KeSoundManager::PlayTalkAsync(kMusicB);
  Frame();
  // The skipped voice reports success at once, without waiting for the one that plays.
  EXPECT_TRUE(skipped.Get());
  EXPECT_EQ(Playing(TALK), kMusicA);
  // This one may cut in and is limited to 2 seconds: it still plays after 1.9 and has ended after
  // 2.1.
  KeSoundManager::PlayTalkAsync(kMusicB, true, 2);
  Step(1.9);
  EXPECT_EQ(Playing(TALK), kMusicB);
  Step(0.2);
  EXPECT_EQ(Playing(TALK), "");
}

TEST_F(Sound, ControlsClickAndShownObjectsPlay) {
  AddManager();
  // The first button names no sound and still clicks with the normal one; the second picks its
  // own.
  Build(R"(<Column><Button name="Plain"/><Button name="Tabby" with="ButtonSound" sourceType="Tab"/></Column>)");
  Tap("Plain");
  Step(0.1);
  EXPECT_EQ(Source(ENV)->GetClip()->name, "BtnClick_Normal");
  Tap("Tabby");
  Step(0.1);
  EXPECT_EQ(Source(ENV)->GetClip()->name, "BtnClick_Tab");

  const auto own =
      Build<AudioSource>(R"(<Node with="KeUISoundDuplicate AudioSource" sound="Builtin/Sound/BGM/Title"/>)");
  // Nothing calls play here: being shown is enough to start the sound.
  Frame();
  EXPECT_TRUE(own->IsPlaying());
}

TEST_F(Sound, AnEffectSoundsOnlyInAShownBattleAndReturnsToItsPool) {
  AddManager();
  AddTemplate("UI-Fx/Fx/Test", R"(<Node script="KeAssetFX KeAssetSoundEvn">
                              <AudioSource field="m_ListSnd" sound="Builtin/Sound/BGM/Title"/></Node>)");
  const auto play = [] {
    return KeAssetManager::Instance().GetAsset<KeAssetFX>(EAssetType::Effect, "Fx/Test",
                                                          Ui().GetUIRoot(EUIOpenType::BattleLayer1));
  };
  const Handle<KeAssetFX> effect = play();
  const Handle<AudioSource> source = effect->GetNode()->GetInChildren<AudioSource>();
  Step(0.6);
  EXPECT_TRUE(source->IsPlaying());

  effect->PutAsset();
  // With the layer's camera off, the battle counts as not shown, so the effect runs but stays
  // silent.
  Ui().GetBattleCamera(static_cast<int>(EUIOpenType::BattleLayer1))->SetActive(false);
  // The pool hands out the same object again, so nothing from its first run may linger.
  EXPECT_EQ(play(), effect);
  Step(0.6);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(effect->IsFreeInPool());
  Step(0.6);
  // Nobody puts the effect back this time: it returns by itself between 0.6 and 1.2 seconds after
  // its start.
  EXPECT_TRUE(effect->IsFreeInPool());
}

}  // namespace
}  // namespace kest
