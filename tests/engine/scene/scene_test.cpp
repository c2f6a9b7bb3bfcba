/*
 * Runs scene objects through whole frames and compares what happens with an expected sequence.
 * Tracer adds a word to the shared trace as its hooks run, subscribers add theirs, and TakeTrace
 * hands the list over and empties it, so a check covers only what happened since the last one.
 * Shelf is registered with its fields and handlers by name, which lets tests call, parse and clone
 * through the type information. Destroy takes effect during the next frame, whereas DestroyNow
 * acts at once.
 */
#include <gmock/gmock.h>

#include "engine/async/main_loop.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "engine/scene/scenes.h"
#include "engine/scene/world.h"
#include "support/expected_errors.h"
#include "support/frames.h"

namespace kest {
namespace {

using test::RunFrames;
using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> trace;
std::vector<std::string> TakeTrace() { return std::exchange(trace, {}); }

class Tracer : public Component {
 public:
  std::function<void(std::string_view)> onHook;

 private:
  void Note(std::string hook) {
    // Noted before onHook runs, so a hook that throws or destroys its node is traced all the same.
    trace.push_back(hook);
    if (onHook) onHook(hook);
  }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnPause(bool paused) override { Note(paused ? "pause" : "resume"); }
};

struct ShelfSlot {
  Handle<Node> node;
  int count = 0;
};

class ShelfBase : public Component {
 public:
  Handle<Node> label;
};

class Shelf : public ShelfBase {
  KEST_COMPONENT;

 public:
  Handle<Node> outside;
  List<ShelfSlot> slots;
  Color tint;
  int picked = 0;

 private:
  void OnPick(int index) { picked = index; }
  void OnBurn() {
    GetNode()->DestroyNow();
    // Writes to the component after its node is destroyed, which needs the memory to stay valid
    // until the handler returns.
    picked = -1;
  }
};

}  // namespace

KEST_REGISTER_RECORD(ShelfSlot) { KEST_FIELDS(node, count); }
KEST_REGISTER(ShelfBase, Component) { KEST_FIELDS(label); }
KEST_REGISTER(Shelf, ShelfBase) {
  KEST_OPTIONAL_FIELDS(outside, slots, tint);
  KEST_HANDLERS(OnPick, OnBurn);
}

namespace {

// Each test starts from an empty trace: the objects of the test before it trace their end as the scene shuts down
// after that test.
class Scene : public testing::Test {
 protected:
  Scene() { TakeTrace(); }
};

TEST_F(Scene, HooksRunInOrderWithinTheFrame) {
  CompositeDisposable phases;
  for (const auto& [phase, name] :
       {std::pair(Phase::Input, "input"), {Phase::Layout, "layout"}, {Phase::Draw, "draw"}}) {
    MainLoop::On(phase).Subscribe([name] { trace.push_back(name); }).AddTo(phases);
  }
  const Handle<Node> node = Node::Create("A");
  node->Add<Tracer>();
  // Add runs create and enable at once; start waits for the next frame.
  EXPECT_THAT(TakeTrace(), ElementsAre("create", "enable"));

  const Task<> end = EndOfFrame();
  end.WhenDone([] { trace.push_back("end"); });
  RunFrames();
  EXPECT_THAT(TakeTrace(), ElementsAre("input", "start", "update", "late", "layout", "draw", "end"));

  phases.Clear();
  MainLoop::SetPaused(true);
  // The handle still holds until the frame has run, and update and late come once more before
  // disable and destroy, even while paused.
  node->Destroy();
  EXPECT_TRUE(node);
  RunFrames();
  EXPECT_THAT(TakeTrace(), ElementsAre("pause", "update", "late", "disable", "destroy"));
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(Object::LiveCount(), 0);
}

TEST_F(Scene, ActiveInHierarchyAndEnabledAreSeparate) {
  const Handle<Node> parent = Node::Create("Parent");
  const Handle<Node> child = Node::Create("Child", parent);
  child->OnEnabled().Subscribe([] { trace.push_back("shown"); });
  const Handle<Tracer> tracer = child->Add<Tracer>();
  parent->SetActive(false);
  RunFrames();
  // No frame ran while the tracer was enabled, so it goes from enable to disable without a start.
  EXPECT_THAT(TakeTrace(), ElementsAre("create", "enable", "disable"));
  EXPECT_TRUE(child->IsActive() && !child->IsActiveInHierarchy() && tracer->IsEnabled());

  // Disabled under an inactive parent, the tracer gets no hook now and none when the parent comes
  // back; only the node's own event fires.
  tracer->SetEnabled(false);
  parent->SetActive(true);
  RunFrames();
  EXPECT_THAT(TakeTrace(), ElementsAre("shown"));

  // Enable and disable run at each change, but start waits for the frame and so comes once, after
  // the last enable.
  for (const bool enabled : {true, false, true}) tracer->SetEnabled(enabled);
  RunFrames();
  EXPECT_THAT(TakeTrace(), ElementsAre("enable", "disable", "enable", "start", "update", "late"));
}

TEST_F(Scene, AnyHookMayDestroyOrThrow) {
  // What an earlier test in the same process left to be destroyed goes first.
  RunFrames();
  TakeTrace();
  for (const std::string_view hook : {"enable", "start", "update", "late", "disable", "destroy"}) {
    const Handle<Node> root = Node::Create("Root");
    // Inactive until onHook is set, so that the enable hook cannot run before the test is
    // listening.
    root->SetActive(false);
    const Handle<Node> node = Node::Create("Child", root);
    Node::Create("Sibling", root)->Add<Tracer>();
    node->Add<Tracer>()->onHook = [=](std::string_view running) {
      if (running != hook) return;
      if (root) root->DestroyNow();
      throw std::runtime_error("on purpose");
    };
    test::ExpectError("Exception in Tracer: on purpose");
    root->SetActive(true);
    RunFrames();
    // In the disable and destroy cases the node is still there, and this call sets the hook off.
    // In the other cases the hook has already destroyed the root, and node is null.
    if (node) node->DestroyNow();
    RunFrames();
    EXPECT_EQ(Object::LiveCount(), 0) << hook;
    // There are two tracers, child and sibling: the exception must not skip the end of either, and
    // neither may end twice.
    EXPECT_EQ(std::ranges::count(TakeTrace(), "destroy"), 2) << hook;
  }
}

TEST_F(Scene, AComponentOutlivesTheHandlerThatDestroysIt) {
  const Handle<Shelf> shelf = Node::Create("Shelf")->Add<Shelf>();
  EXPECT_TRUE(InvokeHandler(*shelf, "OnPick", "3"));
  EXPECT_EQ(shelf->picked, 3);
  EXPECT_FALSE(InvokeHandler(*shelf, "OnMissing"));

  // Guarded ties the callback to the shelf: called after the shelf is gone, its body must not run,
  // or ADD_FAILURE fails the test.
  const auto callback = shelf->Guarded([] { ADD_FAILURE(); });
  InvokeHandler(*shelf, "OnBurn");
  callback();
  EXPECT_THROW(shelf->picked = 0, NullError);
  RunFrames();
  // Even if a new shelf takes over the old one's slot, the old handle must stay null and not point
  // at the newcomer.
  Node::Create("Reuses the slot")->Add<Shelf>();
  EXPECT_FALSE(shelf);
}

TEST_F(Scene, LookUpByPathAndClass) {
  const Handle<Node> root = Node::Create("Root");
  const Handle<Node> hidden = Node::Create("B", Node::Create("A", root));
  const Handle<Shelf> deep = hidden->Add<Shelf>();
  hidden->SetActive(false);
  const Handle<ShelfBase> shallow = Node::Create("C", root)->Add<ShelfBase>();

  EXPECT_EQ(World::Find("Root/A/B"), hidden);
  EXPECT_EQ(root->Find("A/C"), nullptr);
  EXPECT_EQ(root->GetInChildren<ShelfBase>(), shallow);
  // deep comes first in the tree, since A was made before C, but it is found only when inactive
  // nodes are asked for.
  EXPECT_EQ(root->GetInChildren<ShelfBase>(Include::Inactive), deep);
  EXPECT_EQ(hidden->GetExact<ShelfBase>(), nullptr);
  EXPECT_EQ(Node::Create("D", hidden)->GetInParents<ShelfBase>(), deep);

  shallow->GetNode()->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0)->Name(), "C");
  EXPECT_THROW(root->Child(2), std::out_of_range);
  EXPECT_THROW(root->SetParent(hidden), std::invalid_argument);
}

class LateShelf : public Shelf {};

TEST_F(Scene, ATypeRegisteredAfterALookUpIsFoundWithItsBase) {
  // The look-up has to come before the registration: the test is about a type that arrives once
  // the types are already in use.
  const TypeInfo* shelf = TypeInfo::Find("Shelf");
  TypeInfo::Register<LateShelf, Shelf>([](TypeInfo&) {});
  const TypeInfo* late = TypeInfo::Find("LateShelf");
  ASSERT_TRUE(late);
  EXPECT_EQ(late->BaseType(), shelf);
  EXPECT_TRUE(late->FindHandler("OnPick"));
}

TEST_F(Scene, PlacementFollowsAnchorsAndSurvivesReparenting) {
  const Handle<Node> parent = Node::Create("Parent");
  parent->SetSize({200, 100});
  const Handle<Node> child = Node::Create("Child", parent);
  child->Stretch();
  child->SetOffsets({10, 20}, {-30, 0});
  // The parent spans -100 to 100 and -50 to 50. Adding 10, 20 to its lower left corner and -30, 0
  // to its upper right one gives this rectangle.
  EXPECT_EQ(child->WorldRect(), (Rect{{-90, -30}, {70, 50}}));
  parent->SetSize({400, 100});
  const Rect before = child->WorldRect();
  EXPECT_EQ(before, (Rect{{-190, -30}, {170, 50}}));

  const Handle<Node> other = Node::Create("Other");
  other->SetScale({-2, 2});
  other->SetRotation(90);
  other->SetAnchoredPosition({5, 7});
  child->SetParent(other, Keep::World);
  EXPECT_NEAR((child->WorldRect().min - before.min).Length(), 0, 0.01);
  // One unit along the child's x is still one world unit along x, so the child's own scale and
  // rotation have made up for those of the new parent.
  EXPECT_NEAR((child->ToWorld({1, 0}) - child->WorldPosition()).x, 1, 0.01);
}

TEST_F(Scene, ACloneRefersToItsOwnParts) {
  const Handle<Node> root = Node::Create("Shelf");
  const Handle<Shelf> shelf = root->Add<Shelf>();
  shelf->label = Node::Create("Label", root);
  shelf->outside = Node::Create("Outside");
  shelf->slots = {{Node::Create("Slot", root), 4}};
  const FieldInfo* tint = TypeInfo::Find("Shelf")->FindField("tint");
  tint->type->parse("#ff000080", tint->locate(static_cast<Component*>(shelf.Get())));
  // Five digits are refused, and the colour parsed before stays in the field, as the copy shows
  // below.
  EXPECT_THROW(tint->type->parse("#12345", &shelf->tint), std::invalid_argument);

  const Handle<Node> copy = root->Clone(nullptr);
  const Handle<Shelf> copied = copy->Get<Shelf>();
  EXPECT_EQ(copy->Name(), "Shelf(Clone)");
  EXPECT_EQ(copied->label, copy->Find("Label"));
  EXPECT_EQ(copied->slots[0].node, copy->Find("Slot"));
  EXPECT_EQ(copied->slots[0].count, 4);
  // outside is not under root, so the copy shares it, while label and the slot's node point at the
  // copy's own children.
  EXPECT_EQ(copied->outside, shelf->outside);
  EXPECT_EQ(copied->tint, Color::FromBytes(255, 0, 0, 128));
}

TEST_F(Scene, LoadingWaitsForActivationAndSparesKeptObjects) {
  Scenes::SetBuilder([](std::string_view name) { Node::Create(std::string(name)); });
  const Handle<Node> old = Node::Create("Old");
  const Handle<Node> kept = Node::Create("Kept");
  kept->KeepAcrossScenes();

  const CompletionSource<> activation;
  const Task<> load = Scenes::Load("Main", activation.GetTask());
  RunFrames(3);
  // The load is held back while the activation task is open, so three frames leave the old scene
  // in place.
  EXPECT_TRUE(old);
  activation.SetResult();
  test::Await(load);
  EXPECT_TRUE(!old && kept && World::Find("Main"));
  EXPECT_THAT(TakeTrace(), IsEmpty());
}

}  // namespace
}  // namespace kest
