#include <gmock/gmock.h>

#include <concepts>
#include <random>

#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "support/expected_errors.h"
#include "support/window_test.h"

namespace kest {
namespace {

using enum EUIOpenType;

class ShyWindow : public KeUIWindow {
  void OnSetupView() override { Close(); }
};

class BrokenWindow : public KeUIWindow {
  void OnSetupView() override { throw std::runtime_error("on purpose"); }
};

class WindowA : public KeUIWindow {};
class WindowB : public KeUIWindow {};
// Closed, it stays as it is for its next opening.
class KeptWindow : public KeUIWindow {
  void OnStart() override { Options = EUIWindowOption::NoPoolOnClose; }
};

}  // namespace

KEST_REGISTER(ShyWindow, KeUIWindow) {}
KEST_REGISTER(BrokenWindow, KeUIWindow) {}
KEST_REGISTER(WindowA, KeUIWindow) {}
KEST_REGISTER(WindowB, KeUIWindow) {}
KEST_REGISTER(KeptWindow, KeUIWindow) {}

namespace {

class Windows : public test::WindowTest {
 protected:
  Windows() {
    Define("Lobby", "KeUIMain");
    Open("Lobby", Body);
  }

  void Define(std::string_view name, std::string_view script) {
    AddTemplate(
        Format("UI/Test/{0}", name),
        Format(R"(<Node script="{0}" fill="night"><Button name="Shut" at="center" on-click="Close"/></Node>)", script));
  }

  Handle<KeUIWindow> Open(std::string_view name, EUIOpenType layer, Handle<KeUIWindow> parent = nullptr) {
    const Handle<KeUIWindow> window = Request(name, layer, parent);
    Frame();
    return window;
  }
  // As an opener, which keeps what it opened.
  Handle<KeUIWindow> Request(std::string_view name, EUIOpenType layer, Handle<KeUIWindow> parent = nullptr) {
    const Handle<KeUIWindow> window = Ui().Open(Format("Test/{0}", name), layer, parent);
    if (window && !made.Contains(window)) made.push_back(window);
    return window;
  }
  // Of those this opened, the ones the manager holds.
  List<Handle<KeUIWindow>> Registered() const {
    return made.Where([](Handle<KeUIWindow> window) { return window && Ui().Windows().Contains(window); });
  }
  List<Handle<KeUIWindow>> Opened() const {
    return Registered().Where([](Handle<KeUIWindow> window) { return window->IsOpened(); });
  }

  static std::string Showing() {
    std::string names;
    for (const KeUIWindowRef& window : Ui().Windows()) {
      const std::string& name = window.GetNode()->Name();
      if (window.GetVisibility()) names += name.substr(0, name.find('(')) + " ";
    }
    return names;
  }

 private:
  List<Handle<KeUIWindow>> made;
};

TEST_F(Windows, StackHideAndUnwindByTapsAndTheBackKey) {
  Define("Shop", "WindowA");
  Define("Offer", "WindowB");
  Define("Alert", "KeUIWindow");
  Define("Warning", "KeUIWindow");
  Open("Shop", Body);
  Open("Offer", PopUp);
  Open("Alert", Notice);
  Open("Warning", Notice);
  EXPECT_EQ(Showing(), "Shop Offer Warning ");

  Back();
  EXPECT_EQ(Showing(), "Shop Offer Alert ");
  Tap("Alert/Shut");
  Back();
  EXPECT_EQ(Showing(), "Shop ");

  const Task<> offerClosed = Open("Offer", PopUp)->WaitForClose();
  Ui().FindByClass<WindowA>()->Close();
  EXPECT_TRUE(offerClosed.IsDone());
  EXPECT_EQ(Showing(), "Lobby ");
  EXPECT_EQ(Ui().CurrentWindow(), Ui().Get("Lobby"));
}

TEST_F(Windows, ABattleCoversEveryScreenButItsOwn) {
  Define("Fight", "WindowA");
  Define("Party", "WindowB");
  const Handle<KeUIWindow> fight = Ui().Open("Test/Fight", BattleLayer2);
  fight->Options = EUIWindowOption::ExclusiveInAllLayers;
  Frame();
  EXPECT_EQ(Showing(), "Fight ");
  Open("Party", Body);
  EXPECT_EQ(Showing(), "Party ");
  Back();
  Back();
  EXPECT_EQ(Showing(), "Lobby ");
}

TEST_F(Windows, ReopeningAnAncestorClosesItFirst) {
  Define("Shop", "WindowA");
  Define("Offer", "WindowB");
  Open("Shop", Body);
  Open("Offer", Body);
  const Handle<KeUIWindow> shop = Open("Shop", Body);
  EXPECT_EQ(shop->PrevWindow(), Ui().Get("Lobby"));
  EXPECT_EQ(Showing(), "Shop ");
  EXPECT_FALSE(Ui().FindByClass<WindowB>());
}

TEST_F(Windows, ClosingByClassLeavesOtherClassesOpen) {
  Define("Shop", "WindowA");
  Open("Shop", Body);
  Ui().CloseIfOpen<WindowB>();
  EXPECT_EQ(Showing(), "Shop ");
  EXPECT_EQ(Ui().WindowOf<WindowA>(), Ui().Get("Shop"));
  Ui().CloseIfOpen<WindowA>();
  EXPECT_EQ(Showing(), "Lobby ");
}

// Found by its class, a window can be asked about and closed, but none of its methods can be reached.
template <class Found>
concept ReachesTheWindow = requires(Found found) { found->Refresh(); } || requires(Found found) {
  found.template As<WindowA>();
} || std::convertible_to<Found, Handle<KeUIWindow>>;
static_assert(ReachesTheWindow<Handle<KeUIWindow>>);
static_assert(!ReachesTheWindow<KeUIWindowRef>);
// Nor through what else the manager and a window hand out: lists of windows and the window a request came from.
static_assert(!ReachesTheWindow<decltype(std::declval<KeUIManager&>().Windows().front())>);
static_assert(!ReachesTheWindow<decltype(std::declval<KeUIWindow&>().NextWindows().front())>);
static_assert(!ReachesTheWindow<decltype(std::declval<KeUIWindow&>().FromPrevWindowToRoot().front())>);
static_assert(!ReachesTheWindow<decltype(std::declval<KeUIManager&>().CurrentWindowInNotice())>);
static_assert(!ReachesTheWindow<decltype(KeUIWindowContext().SourceWindow())>);
static_assert(!ReachesTheWindow<decltype(KeUIWindowRef::Around(std::declval<Node&>()))>);

// A window of any class, the base one too, is found on a node only by its own class and the manager; and a handle of
// something else, such as a component found there, cannot be cast to one. So the node of a window found by its class
// leads to its controls, but not back to the window or any other.
template <class Window>
concept FoundOnANode =
    requires(Handle<Node> node) { node->Get<Window>(); } || requires(Handle<Node> node) { node->GetExact<Window>(); } ||
    requires(Handle<Node> node) { node->GetOrAdd<Window>(); } ||
    requires(Handle<Node> node) { node->GetInParents<Window>(); } ||
    requires(Handle<Node> node) { node->GetInChildren<Window>(); } ||
    requires(Handle<Node> node) { node->GetAll<Window>(); } ||
    requires(Handle<Node> node) { node->GetAllInChildren<Window>(); } ||
    requires(Handle<Component> part) { part.As<Window>(); };
static_assert(FoundOnANode<Component>, "a component that is no window is found as before");
static_assert(!FoundOnANode<KeUIWindow>);
static_assert(!FoundOnANode<WindowA>);
static_assert(!FoundOnANode<KeUIMain>);
// Cannot be made outside the window's class and the manager.
static_assert(!std::default_initializable<KeUIWindowKey<KeUIWindow>>);
static_assert(!std::default_initializable<KeUIWindowKey<WindowA>>);
// The opener narrows what it opened, as before.
static_assert(requires(Handle<KeUIWindow> opened) { opened.As<WindowA>(); });
// Nor around the keys in plain C++: a handle is made from the object or handed out, never from a bare id, which any
// node's would do; and a node's components whole, windows among them, are the engine's walks' alone.
static_assert(!std::constructible_from<Handle<WindowA>, ObjectId>);
static_assert(!std::constructible_from<Handle<KeUIWindow>, ObjectId>);
static_assert(std::constructible_from<Handle<WindowA>, WindowA*>);
template <class Walked>
concept WalksEveryComponent = requires(const Walked& node) { node.RawComponents({}); } || requires(const Walked& node) {
  node.AllComponents({});
} || requires(const Walked& node) { node.template GetAny<KeAssetUI>({}); };
static_assert(!WalksEveryComponent<Node>);

// A window class that anyone could ask for its window is refused where it is registered or added; its own files may
// keep a private one. The compiler asks the class, so no spelling of it hides one: an alias, a base taken first, a
// template's parameter.
template <class Window>
struct AskedByName {
  static Handle<Window> Existing();
};
class ToldByName : public KeUIWindow {
 public:
  static Handle<ToldByName> Existing();
};
class ToldThroughABase : public AskedByName<ToldThroughABase>, public KeUIWindow {};
class KeptToItself : public KeUIWindow {
  static Handle<KeptToItself> Existing();
};
using AnotherName = ToldByName;
static_assert(FoundByItsClass<ToldByName>);
static_assert(FoundByItsClass<AnotherName>);
static_assert(FoundByItsClass<ToldThroughABase>);
static_assert(!FoundByItsClass<KeptToItself>);
static_assert(!FoundByItsClass<WindowA>);
static_assert(Admitted<KeptToItself>() && Admitted<WindowA>());

// What the compiler lets through, a look-up by a window's base or by Component, finds no window to cast to.
TEST_F(Windows, NoLookUpButByTheWindowsKeyFindsIt) {
  Define("Shop", "WindowA");
  const Handle<KeUIWindow> shop = Open("Shop", Body);
  const Handle<Node> node = shop->GetNode();
  const Handle<Node> inside = node->Find("Shut");
  ASSERT_TRUE(inside);
  const auto isShop = [&](const Component* found) { return found && found == shop.Get(); };
  EXPECT_FALSE(isShop(node->Get<KeAssetUI>().Get()));
  EXPECT_FALSE(isShop(node->Get<Component>().Get()));
  EXPECT_FALSE(isShop(inside->GetInParents<KeAsset>().Get()));
  EXPECT_FALSE(isShop(node->Parent()->GetInChildren<KeAssetUI>(Include::Inactive).Get()));
  for (const Handle<Component> part : node->GetAll<Component>()) EXPECT_FALSE(isShop(part.Get()));
  for (const Handle<Component> part : Ui().GetUIRoot(Body)->GetAllInChildren<Component>()) {
    EXPECT_FALSE(dynamic_cast<KeUIWindow*>(part.Get())) << part->GetNode()->Path();
  }
  EXPECT_EQ(KeUIWindowRef::Around(*inside), Ui().WindowOf<WindowA>()) << "its own key still finds it";
}

TEST_F(Windows, AWindowFoundByClassCanBeAskedAndClosed) {
  Define("Shop", "WindowA");
  EXPECT_FALSE(Ui().WindowOf<WindowA>().IsOpened());
  Open("Shop", Body);
  const KeUIWindowRef shop = Ui().WindowOf<WindowA>();
  EXPECT_TRUE(shop.IsOpened());
  EXPECT_TRUE(shop.IsActiveInHierarchy());
  const Task<> closing = shop.WaitForClose();
  EXPECT_FALSE(closing.IsDone());
  shop.Close();
  Frame();
  EXPECT_TRUE(closing.IsDone());
  EXPECT_FALSE(shop.IsOpened());
  EXPECT_TRUE(KeUIWindowRef().WaitForClose().IsDone()) << "waiting on no window";
  EXPECT_EQ(Showing(), "Lobby ");
}

// A resident window is made once, by its state, which alone opens it again: whoever else asks for it, open or closed,
// is not handed it to tell it things.
TEST_F(Windows, AResidentWindowIsHandedToNoOneAfterItIsMade) {
  Define("Shop", "WindowA");
  Open("Shop", Body);
  test::ExpectError("Test/Lobby is a resident window");
  EXPECT_FALSE(Ui().Open("Test/Lobby", Body));
  EXPECT_FALSE(Ui().Open<KeUIMain>("Test/Lobby", PopUp, Ui().CurrentWindow()));
  Frame();
  EXPECT_EQ(Showing(), "Shop ");

  Ui().Get("Lobby").Close();
  Ui().Get("Shop").Close();
  EXPECT_FALSE(Ui().Open("Test/Lobby", Body));
  Frame();
  EXPECT_EQ(Showing(), "");
  EXPECT_EQ(test::ErrorCount("Test/Lobby is a resident window"), 3);
}

TEST_F(Windows, ASetUpThatClosesOrFailsLeavesThePlayerFree) {
  Define("Shy", "ShyWindow");
  Define("Broken", "BrokenWindow");
  Open("Shy", Body);
  EXPECT_EQ(Showing(), "Lobby ");

  test::ExpectError("on purpose");
  Open("Broken", Body);
  Back();
  EXPECT_EQ(Showing(), "Lobby ");

  test::ExpectError("Can't load Test/Missing");
  EXPECT_FALSE(Open("Missing", PopUp));
}

TEST_F(Windows, RandomSequencesKeepTheTreeSound) {
  const std::vector<std::tuple<std::string, std::string, EUIOpenType>> kinds = {
      {"Bag", "KeUIMain", Body},          {"Shop", "WindowA", Body},       {"Guild", "WindowB", Body},
      {"Offer", "WindowA", PopUp},        {"Info", "KeUIWindow", PopUp},   {"Shy", "ShyWindow", PopUp},
      {"Fight", "WindowB", BattleLayer2}, {"Alert", "KeUIWindow", Notice}, {"Warning", "WindowA", Notice},
      {"Hint", "WindowB", Notice}};
  for (const auto& [name, script, layer] : kinds) Define(name, script);
  test::AllowError("PrevWindow is not null");

  std::mt19937 random(7);
  for (int step = 0; step < 3000; ++step) {
    const List<Handle<KeUIWindow>> open = Opened();
    const Handle<KeUIWindow> any = open[random() % open.size()];
    const auto& [name, script, layer] = kinds[random() % kinds.size()];
    // A resident window, once made, is its state's to open again.
    const bool made = script == "KeUIMain" && Ui().Get(name);
    switch (random() % 4) {
      case 0:
        if (!made) Request(name, layer);
        break;
      case 1:
        if (!made) Request(name, layer, any->OpenType == Notice ? nullptr : any);
        break;
      default:
        if (!any.As<KeUIMain>()) any->Close();
    }
    if (random() % 2) continue;

    Step(2 * kFrameSeconds);
    for (const Handle<KeUIWindow> window : Registered()) {
      ASSERT_TRUE(window->IsOpened() && !window->IsFreeInPool()) << step << window->Name();
      ASSERT_FALSE(window->FromPrevWindowToRoot().Contains(window)) << step;
      const List<KeUIWindowRef> above = window->FromPrevWindowToRoot();
      ASSERT_TRUE(window->PrevWindow() == (above.empty() ? KeUIWindowRef() : above.front())) << step;
      if (const KeUIWindowRef parent = above.empty() ? KeUIWindowRef() : above.front()) {
        ASSERT_TRUE(parent.IsOpened()) << step << window->Name();
        const auto children = Registered().Where([&](auto each) { return parent == each; }).front()->NextWindows();
        ASSERT_EQ(std::ranges::count(children, KeUIWindowRef(window)), 1) << step << window->Name();
      }
    }
    ASSERT_TRUE(!Ui().CurrentWindow() || Ui().CurrentWindow().IsOpened()) << step;
    ASSERT_TRUE(!Ui().CurrentWindowInNotice() || Ui().CurrentWindowInNotice().IsOpened()) << step;
  }
}

// What an opener asks to be done at a close is done once: the same window, opened again by another, does its bidding.
TEST_F(Windows, ACloseActionRunsAtTheNextCloseAlone) {
  Define("Story", "KeptWindow");
  int firstCloses = 0;
  int secondCloses = 0;
  const Handle<KeUIWindow> story = Open("Story", PopUp);
  story->SetCloseAction([&] { ++firstCloses; });
  Tap("Shut");
  const Handle<KeUIWindow> again = Open("Story", PopUp);
  again->SetCloseAction([&] { ++secondCloses; });
  Tap("Shut");
  EXPECT_EQ(firstCloses, 1);
  EXPECT_EQ(secondCloses, 1);
}

// A window asked for again while it is open, or before it has opened, is opened for the later caller: its close does
// that caller's bidding alone, and the next opening's close nobody's.
TEST_F(Windows, AWindowAskedForAgainClosesForItsLastOpener) {
  Define("Offer", "WindowA");
  for (const bool opensInBetween : {true, false}) {
    SCOPED_TRACE(opensInBetween ? "open" : "asked for");
    std::vector<std::string> ran;
    Request("Offer", PopUp)->SetCloseAction([&] { ran.emplace_back("first"); });
    if (opensInBetween) Frame();
    Request("Offer", PopUp)->SetCloseAction([&] { ran.emplace_back("second"); });
    Frame();
    Tap("Shut");
    EXPECT_THAT(ran, testing::ElementsAre("second"));
    Open("Offer", PopUp);
    Tap("Shut");
    EXPECT_THAT(ran, testing::ElementsAre("second"));
  }
}

}  // namespace
}  // namespace kest
