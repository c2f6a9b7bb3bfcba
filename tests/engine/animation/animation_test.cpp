/*
 * Checks curves, tweens, animator clips, skeletons and particles against values worked out by hand
 * from short asset texts. Time passes when a test moves the main loop: Step runs one frame of a
 * chosen length and suits exact numbers, while test::RunSeconds covers a span in many frames and
 * needs margins in mid-motion. The animator tests build their node from clip text; the skeleton
 * and particle tests share a fixture that writes assets to a mounted folder.
 */
#include "engine/animation/animator.h"
#include "engine/animation/particles.h"
#include "engine/animation/skeleton.h"
#include "engine/animation/tween.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/render/canvas.h"
#include "engine/resources/resources.h"
#include "engine/scene/bindings.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/temp_folder.h"

namespace kest {

class EventRecorder : public Component {
 public:
  void Note(std::string text) { notes += text; }
  void Leave() { GetNode()->DestroyNow(); }

  std::string notes;
};
KEST_REGISTER(EventRecorder, Component) { KEST_HANDLERS(Note, Leave); }

namespace {

constexpr float kClose = 0.01f;

void Step(double seconds) { MainLoop::Tick(seconds); }

TEST(Curve, ReadsKeys) {
  const struct {
    const char* text;
    float time, value;
  } cases[] = {
      {"0 10", 0.25f, 2.5f},
      {"0 10 0", 0.75f, 5},
      {"0 10", 7, 10},
      {"0.5:4 8", 0, 4},
      {"0 2 0.5:4 0", 0.25f, 2},
      {"0 10 InQuad", 0.5f, 2.5f},
      {"0 10/Step 0", 0.49f, 0},
      {"0 10/Step 0", 0.75f, 5},
      {"OutCubic", 0.5f, 0.875f},
      {"0 0.5:1 0.5:3 3", 0.5f, 3},
      {"7", 0.3f, 7},
  };
  // Keys without a time are spread evenly between their neighbours: in "0 2 0.5:4 0" the 2 falls
  // at 0.25. A time beyond the keys gives the nearest end value, so "0.5:4 8" reads 4 at 0. Where
  // two keys share a time, the later one wins there. Step holds the previous value until its own
  // key is reached, hence 0 at 0.49.
  for (const auto& [text, time, value] : cases) EXPECT_NEAR(Curve::Parse(text).Evaluate(time), value, kClose) << text;
  for (const char* bad : {"", "0 x", "0.5:1 0.2:0", "0 1/Sideways", "#12", "nan"})
    EXPECT_THROW(Curve::Parse(bad), std::invalid_argument) << bad;
  EXPECT_EQ(Gradient::Parse("#ff000000 #0000ff").Evaluate(0.5f), (Color{0.5f, 0, 0.5f, 0.5f}));
}

TEST(Tween, WaitsThenStartsFromWhatItFindsAndEndsOnce) {
  const auto node = Node::Create("Box");
  int completions = 0;
  const Tween tween = Tweens::Move(node, {100, 0}, 1).SetDelay(0.5f).OnComplete([&] { ++completions; });
  Step(0.25);
  node->SetAnchoredPosition({20, 0});
  Clock::SetTimeScale(3);
  // At triple speed this frame is worth 0.75 seconds: 0.25 finish the delay and 0.5 carry the move
  // halfway. The start is read when the delay ends, so halfway runs from 20 to 100 and gives 60.
  Step(0.25);
  EXPECT_NEAR(node->AnchoredPosition().x, 60, kClose);
  test::RunSeconds(1);
  EXPECT_EQ(node->AnchoredPosition(), (Vec2{100, 0}));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tween.IsRunning());
}

TEST(Tween, Loops) {
  const auto node = Node::Create("Box");
  float value = 0;
  const Tween bounce = Tweens::Value({}, 0, 8, 0.25f, [&](float v) { value = v; }).SetLoop(TweenLoop::PingPong, 2);
  Tweens::RotateBy(node, -360, 0.25f).SetLoop(TweenLoop::Restart);
  test::RunSeconds(0.3);
  // At 0.3 seconds the value is a fifth of the way back, 8 * 0.8 = 6.4, and the rotation a fifth
  // into its second turn, -72. The margins allow for one frame of 1/60 second, worth about 0.53
  // and 24.
  EXPECT_NEAR(value, 6.4f, 0.6f);
  EXPECT_NEAR(node->Rotation(), -72, 25);
  test::RunSeconds(0.8);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(bounce.IsRunning());
}

TEST(Tween, EndsSilentlyWhenCancelledOrItsTargetGoes) {
  const auto kept = Node::Create("Kept"), faded = Node::Create("Faded"), gone = Node::Create("Gone");
  const auto fail = [] { ADD_FAILURE(); };
  const int id = Tweens::Scale(kept, {2, 2}, 0.2f).OnComplete(fail).Id();
  Tweens::Alpha(faded, 0, 0.2f).OnComplete(fail);
  Tweens::Move(gone, {1, 1}, 0.2f).OnComplete(fail);
  Tweens::Value({}, 0, 1, 0.1f, [](float) {}).OnComplete([&] {
    Tweens::Cancel(id);
    Tweens::Cancel(faded);
    gone->DestroyNow();
    Tweens::Move(kept, {5, 5}, 0);
  });
  // The 0.1 second tween completes in this frame, when the older ones stand at 0.125 / 0.2 = 0.625
  // of their way. The next frame would finish them, so values still at 0.625 show that they were
  // cancelled.
  Step(0.125);
  Step(0.125);
  EXPECT_NEAR(kept->Scale().x, 1.625f, kClose);
  EXPECT_NEAR(faded->Get<CanvasGroup>()->alpha, 0.375f, kClose);
  EXPECT_EQ(kept->AnchoredPosition(), (Vec2{5, 5}));
}

// The recorder sits on Stage beside the animator, and events of a Star track must reach it there
// too. In clip texts "." is the animator's own node.
Handle<Animator> AnimatorWith(std::string_view clip) {
  const auto node = Node::Create("Stage");
  Node::Create("Star", node);
  node->Add<EventRecorder>();
  const auto animator = node->Add<Animator>();
  animator->AddClip(Share(AnimationClip::Parse(clip)));
  return animator;
}

TEST(Animator, PlaysSamplesAndHoldsTheEnd) {
  const auto animator = AnimatorWith("Open 0.5; Star scale 0 2,4 Linear; Star active 1 0.4:0; . event 0.1:Note=x");
  const auto star = animator->GetNode()->Find("Star");
  EXPECT_FALSE(animator->Play("Other"));
  // Sample takes a fraction of the clip, not seconds: 0.5 gives half the final scale although the
  // clip lasts 0.5 seconds. It starts no playback, so the next frame changes nothing.
  animator->Sample("Open", 0.5f);
  Step(0.2);
  EXPECT_EQ(star->Scale(), (Vec2{1, 2}));

  animator->Play();
  EXPECT_EQ(star->Scale(), Vec2{});
  // Jumping over the event at 0.1 skips it, so the notes stay empty.
  animator->State("Open")->time = 0.25f;
  test::RunSeconds(1);
  EXPECT_EQ(star->Scale(), (Vec2{2, 4}));
  EXPECT_FALSE(star->IsActive());
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_EQ(animator->Current()->NormalizedTime(), 1);
  EXPECT_EQ(animator->Get<EventRecorder>()->notes, "");
}

TEST(Animator, FiresEveryEventInOrderAtAnySpeed) {
  // At speed 50 one frame covers 0.83 seconds, more than the whole clip, so the three events fall
  // due together and must be ordered by time across both tracks.
  for (const float speed : {1.0f, 50.0f}) {
    const auto animator = AnimatorWith("Show 0.5; Star event 0:Note=a 0.5:Note=c; . event 0.2:Note=b");
    animator->speed = speed;
    animator->Play();
    test::RunSeconds(1);
    EXPECT_EQ(animator->Get<EventRecorder>()->notes, "abc");
  }
  const auto looping = AnimatorWith("Tick 1 loop; . event 0:Note=a 0.5:Note=b");
  looping->speed = 22;
  looping->Play();
  // The frame covers 2.2 seconds of a 1 second loop: a is due at 0, 1 and 2, b at 0.5 and 1.5.
  Step(0.1);
  EXPECT_EQ(looping->Get<EventRecorder>()->notes, "ababa");

  const auto leaving = AnimatorWith("Go 0.1; . event 0.01:Leave 0.02:Note=a");
  leaving->Play();
  // Both events fall due in this frame, and the first destroys the animator's node while the
  // animator is still at work.
  Step(0.1);
  EXPECT_FALSE(leaving);
}

TEST(Animator, MovesRelativeToWhereverTheNodeIsPlaced) {
  const auto animator = AnimatorWith("Nudge 0.2; Star move 0,10 0,0 Linear");
  const auto star = animator->GetNode()->Find("Star");
  star->SetAnchoredPosition({5, 100});
  animator->Play();
  animator->Play();
  EXPECT_EQ(star->AnchoredPosition(), (Vec2{5, 110}));
  // A position set during playback becomes the new base of the offset, which ends at 0,0 and
  // leaves the node exactly there.
  star->SetAnchoredPosition({7, 200});
  test::RunSeconds(0.3);
  EXPECT_EQ(star->AnchoredPosition(), (Vec2{7, 200}));
}

class Figures : public testing::Test {
 protected:
  // The hand rests at (50, 100), and Lift turns the arm by 90 degrees and so brings it to (0,
  // 150). A mix of 0 switches animations without blending, which keeps positions exact.
  Figures() {
    SavePng(Bitmap::Filled(10, 10, kWhite), folder_ / "dot.png");
    Write("arm.rig", R"(<rig>
      <bone name="arm" at="0,100"/>
      <bone name="hand" parent="arm" at="50,0" looks="open fist"/>
      <clip name="Idle" length="0.2">arm move 0,8</clip>
      <clip name="Lift" length="0.2">arm rotation 0 90 Linear</clip>
      <clip name="Clench" length="0.2">hand look fist</clip>
    </rig>)");
    Write("arm.skeleton", R"(<skeleton rig="arm">
      <part sprite="dot" bone="hand" at="10,0" look="open" color="#ff0000"/>
      <part sprite="dot" bone="hand" at="10,0" look="fist" color="#0000ff"/>
    </skeleton>)");
    mount_ = Resources::MountFolder(folder_.Path());
    skeleton_->SetData(Resources::Load<SkeletonData>("arm"));
    skeleton_->mix = 0;
  }
  // Ends the mount while its folder still exists: folder_ is destroyed after this body.
  ~Figures() override { mount_.Dispose(); }

  void Write(const std::string& name, std::string_view text) { WriteFile(folder_ / name, text); }
  Vec2 Hand() { return skeleton_->BonePlacement("hand")->origin; }

  test::TempFolder folder_;
  Disposable mount_;
  Handle<Skeleton> skeleton_ = Node::Create("Figure")->Add<Skeleton>();
};

TEST_F(Figures, TracksLayerAndFollowersRideTheBones) {
  const auto follower = Node::Create("Grip", skeleton_->GetNode())->Add<BoneFollower>();
  follower->bone = "hand";
  skeleton_->GetNode()->SetScale({-2, 2});
  EXPECT_EQ(skeleton_->GetMesh().vertices.at(0).color, (Color{1, 0, 0}));

  skeleton_->SetAnimation(0, "Lift", false)->speed = 2;
  skeleton_->SetAnimation(1, "Clench", true);
  Step(0.1);
  // At double speed 0.1 seconds complete Lift. The hand is then at y 150, which the node's scale
  // of 2 turns into 300.
  EXPECT_NEAR(follower->GetNode()->WorldPosition().y, 300, kClose);
  ASSERT_EQ(skeleton_->GetMesh().vertices.size(), 4);
  EXPECT_EQ(skeleton_->GetMesh().vertices[0].color, (Color{0, 0, 1}));
  EXPECT_NEAR(skeleton_->MeshBounds().Center().y, 160, kClose);

  skeleton_->SetEmptyAnimations(0.1f);
  Step(0.05);
  EXPECT_GT(Hand().y, 101);
  EXPECT_LT(Hand().y, 149);
  Step(0.1);
  EXPECT_EQ(Hand(), (Vec2{50, 100}));
}

TEST_F(Figures, QueuedAnimationsStartWhenDue) {
  skeleton_->AddAnimation(0, "Idle", true);
  test::RunSeconds(0.5);
  // Lift waits for the running Idle loop to end at 0.6. The 0.5 given with Clench counts from
  // Lift's start, not its end, so Clench is due at 1.1.
  skeleton_->AddAnimation(0, "Lift", false);
  skeleton_->AddAnimation(0, "Clench", false, 0.5f);
  EXPECT_EQ(skeleton_->SetAnimation(0, "Missing", true), nullptr);
  Step(0.05);
  EXPECT_EQ(skeleton_->CurrentName(0), "Idle");
  Step(0.1);
  EXPECT_EQ(skeleton_->CurrentName(0), "Lift");
  EXPECT_NEAR(skeleton_->Current(0)->Time(), 0.05f, 0.02f);
  test::RunSeconds(0.4);
  EXPECT_EQ(skeleton_->CurrentName(0), "Lift");
  Step(0.1);
  EXPECT_EQ(skeleton_->CurrentName(0), "Clench");

  skeleton_->AddAnimation(0, "Lift", false);
  skeleton_->SetAnimation(0, "Idle", true);
  test::RunSeconds(1);
  EXPECT_EQ(skeleton_->CurrentName(0), "Idle");
}

// A follower's figure that is not drawn works out only the bones its follower needs: they must come out as the whole
// pose has them, through a mix and after an animation that moved other properties.
TEST_F(Figures, ABoneAskedForAloneIsPlacedAsInTheWholePose) {
  const Handle<Skeleton> drawn = Node::Create("Drawn")->Add<Skeleton>();
  drawn->SetData(skeleton_->Data());
  for (const Handle<Skeleton>& each : {skeleton_, drawn}) {
    each->mix = 0.2f;
    each->SetAnimation(0, "Lift", true);
    each->SetAnimation(1, "Clench", true);
  }
  for (int step = 0; step < 12; ++step) {
    if (step == 4) {
      for (const Handle<Skeleton>& each : {skeleton_, drawn}) each->SetAnimation(0, "Idle", true);
    }
    Step(0.05);
    // Called for its effect: drawn works out its whole pose, while skeleton_ builds no mesh until
    // the loop is over.
    drawn->GetMesh();
    EXPECT_EQ(skeleton_->BonePlacement("hand"), drawn->BonePlacement("hand")) << step;
    EXPECT_EQ(skeleton_->BonePlacement("arm"), drawn->BonePlacement("arm")) << step;
  }
  EXPECT_NEAR(Hand().y, 108, kClose);
  ASSERT_EQ(skeleton_->GetMesh().vertices.size(), drawn->GetMesh().vertices.size());
  for (std::size_t i = 0; i < drawn->GetMesh().vertices.size(); ++i)
    EXPECT_EQ(skeleton_->GetMesh().vertices[i].position, drawn->GetMesh().vertices[i].position);
}

TEST_F(Figures, MistakesNameTheirFileAndLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"<rig>\n<bone name='a'/>\n<clip name='x' length='1'>\na scale 1\na wobble 2</clip></rig>",
       "5: there is no property"},
      {"<rig>\n<clip name='x' length='1'>leg scale 1</clip></rig>", "2: there is no bone leg"},
      {"<rig>\n\n<bone name='a' colour='red'/></rig>", "3: <bone> has no attribute colour"},
      {"<rig>\n<bone", "2: "},
  };
  for (const auto& [text, error] : cases) {
    // Each case overwrites the same file, so a load after a failed one must read it again.
    Write("bad.rig", text);
    test::ExpectError(std::string("bad.rig:") + error);
    EXPECT_FALSE(Resources::Load<Rig>("bad"));
  }
}

TEST_F(Figures, ParticlesBurstStreamAndRunOut) {
  Write("puff.particles", R"(<particles duration="0.5">
    <emitter sprite="dot" burst="3" delay="0.1" life="0.3" angle="90" speed="100" size="10"/>
    <emitter sprite="dot" rate="20" life="0.6" size="10" trail="true"/>
  </particles>)");
  const auto particles = Node::Create("Puff")->Add<Particles>();
  particles->SetEffect(Resources::Load<ParticleEffect>("puff"));
  particles->Play();
  Step(0.22);
  particles->GetNode()->SetAnchoredPosition({100, 0});
  EXPECT_EQ(particles->Count(), 3 + 5);
  particles->GetMesh();
  // The burst is 0.12 seconds old and has risen by 12; half the size of 10 adds 5. Trail particles
  // stay where they were released, so moving the node to 100 leaves them at -100 as seen from it.
  EXPECT_NEAR(particles->MeshBounds().max.y, 12 + 5, kClose);
  EXPECT_NEAR(particles->MeshBounds().min.x, -100 - 5, kClose);

  test::RunSeconds(0.33);
  // At 0.55 the burst has been gone since 0.4. The stream released 10, from 0 to 0.45, and the
  // oldest lives until 0.6.
  EXPECT_EQ(particles->Count(), 10);
  test::RunSeconds(0.6);
  EXPECT_FALSE(particles->IsPlaying());
}

}  // namespace
}  // namespace kest
