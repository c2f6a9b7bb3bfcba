/*
 * Checks the game's own figures, clips and effects rather than samples made for a test. Two tests
 * load assets by path and look at what comes back; the other two build a figure from a template
 * and check its pixels on a screenshot or its place in the world.
 */
#include "engine/animation/animator.h"
#include "engine/animation/particles.h"
#include "engine/animation/skeleton.h"
#include "engine/render/display.h"
#include "engine/resources/resources.h"
#include "support/ui_test.h"

namespace kest {
namespace {

using Cast = test::UiTest;

TEST_F(Cast, EveryRigAnswersToEveryNameThatTheGamePlays) {
  std::vector<std::string> names{"Idle",    "Idle_1",   "Idle_2",      "Idle_3", "Smile", "Move",
                                 "Alba_In", "Alba_Out", "Alba_Bundle", "Damage", "Dead"};
  for (const std::string kind : {"Idle_Battle", "Jump_Attack", "Jump_Return", "Landing", "Move_Battle", "Win",
                                 "Skill_Basic", "Skill_Single", "Skill_Range", "Skill_Buff"}) {
    // The empty suffix keeps the plain name, so each kind is asked for in five forms.
    for (const char* job : {"", "_W", "_A", "_M", "_G"}) names.push_back(kind + job);
  }
  for (const char* path : {"Figures/Person", "Figures/Creature"}) {
    for (const std::string& name : names)
      EXPECT_TRUE(Resources::Load<Rig>(path)->FindAnimation(name)) << path << " " << name;
  }
}

TEST_F(Cast, EveryClipFileAndEffectLoads) {
  int count = 0;
  for (const std::filesystem::path file : Resources::Paths()) {
    const std::string path = file.parent_path() / file.stem();
    if (file.extension() == ClipSet::kExtension) count += !!Resources::Load<ClipSet>(path);
    if (file.extension() == ParticleEffect::kExtension) count += !!Resources::Load<ParticleEffect>(path);
  }
  // Guards against a listing that finds no files, with which the loop would pass without loading
  // anything.
  EXPECT_GT(count, 2);
}

TEST_F(Cast, AFigureIsDrawnInItsColoursOrAsASilhouette) {
  const auto skeleton =
      Build<Skeleton>(R"(<Node fill="#00ff00"><Use template="Char/Illust_Daughter" y="-300"/></Node>)");
  const auto chin = [&] {
    // Takes a point beside the face bone from the bone's space through the figure's to the world.
    // The world has its origin in the middle of the screen with y upwards, while picture rows
    // count down from the top, so y is subtracted.
    const Vec2 at = skeleton->GetNode()->ToWorld(*skeleton->BonePlacement("face") * Vec2{-30, -66});
    const Bitmap picture = Screenshot();
    return picture.At(picture.width / 2 + at.x, picture.height / 2 - at.y);
  };
  EXPECT_EQ(chin(), Color::FromBytes(0xff, 0xe0, 0xc7));
  skeleton->SetShade(0.25f, kBlack);
  EXPECT_EQ(chin(), kBlack);
}

TEST_F(Cast, ALargeFigureIsBackInPlaceWhenItIsShownAgain) {
  const auto animator = Build<Animator>(R"(<Node><Use template="Char/Home_Pip"/></Node>)");
  const auto figure = animator->GetNode()->GetInChildren<Skeleton>()->GetNode();
  // The fraction 1 is the clip's end, which leaves the figure 720 to the left. Switching the node
  // off and on must undo that pose.
  animator->Sample("Home_CharChange_Common_Close_01", 1);
  EXPECT_EQ(figure->WorldPosition().x, -720);
  animator->SetActive(false);
  animator->SetActive(true);
  EXPECT_EQ(figure->WorldPosition().x, 0);
}

}  // namespace
}  // namespace kest
