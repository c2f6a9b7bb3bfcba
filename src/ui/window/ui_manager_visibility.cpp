// Which windows show, whether the bars do, and whose music plays.

#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// OpenOptions is 5, both exclusive flags (1 and 4) together, and HasOption() tests for any bit, so
// either flag is enough. A window with only NoPoolOnClose (32) is not exclusive.
bool IsExclusive(Handle<KeUIWindow> window) { return window->HasOption(EUIWindowOption::OpenOptions); }

bool IsScreen(Handle<KeUIWindow> window) {
  return window->OpenType == EUIOpenType::Body || window->OpenType >= EUIOpenType::BattleLayer1;
}

}  // namespace

// Children before their parent, the latest first. The windows opened from `stopAt` are left out.
void KeUIManager::TraversePostOrderOverWindows(Handle<KeUIWindow> window, Handle<KeUIWindow> stopAt,
                                               List<Handle<KeUIWindow>>& visited) {
  // Leaving out a child of `stopAt` leaves out its whole branch. With A the parent of B and C, and
  // D opened from C, a walk from A that stops at C gives C, B, A.
  if (!window || (stopAt && window->PrevWindow() == stopAt)) return;
  const List<Handle<KeUIWindow>> children = window->Children();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    TraversePostOrderOverWindows(*child, stopAt, visited);
  }
  visited.push_back(window);
}

Handle<KeUIWindow> KeUIManager::GetRootWindow(Handle<KeUIWindow> window) {
  const List<Handle<KeUIWindow>> above = window ? window->Ancestors() : List<Handle<KeUIWindow>>{};
  return above.empty() ? window : above.back();
}

List<Handle<KeUIWindow>> KeUIManager::TopDown(EUIOpenType layer) const {
  List<Handle<KeUIWindow>> found;
  const Handle<Node> root = GetUIRoot(layer);
  if (!root) return found;
  const List<Handle<KeUIWindow>> registered = Registered();
  // The last child lies on top in its layer, so the walk runs backwards. The battle window needs
  // its own test because it is never registered.
  for (int i = root->ChildCount() - 1; i >= 0; --i) {
    const Handle<KeUIWindow> window = root->Child(i)->Get<KeUIWindow>(Key());
    if (window && (window == uiBattleMain || registered.Contains(window))) found.push_back(window);
  }
  return found;
}

// A battle covers every screen but those that were opened from it.
List<Handle<KeUIWindow>> KeUIManager::CollectBodyFamilyWindows() const {
  using enum EUIOpenType;
  // Open() makes a window current before its state turns to Open, so the current window counts
  // even while IsOpened() is false.
  const auto isLive = [this](Handle<KeUIWindow> window) { return window->IsOpened() || window == currentWindow; };
  List<Handle<KeUIWindow>> family;
  List<Handle<KeUIWindow>> battles;
  for (const EUIOpenType layer : {BattleLayer3, BattleLayer2, BattleLayer1}) {
    for (const Handle<KeUIWindow> battle : TopDown(layer).Where(isLive)) {
      (battle->Children().empty() ? family : battles).push_back(battle);
    }
  }
  for (const Handle<KeUIWindow> screen : TopDown(Body).Where(isLive)) {
    // A battle waits until the screens opened from it have gone in front. With screens S2 over S1
    // and a battle that reaches only S2, the result is S2, battle, S1. Only the foremost battle is
    // tested, which keeps the battles in order.
    for (; !battles.empty() && !battles.front()->Reaches(screen); battles.RemoveAt(0))
      family.push_back(battles.front());
    family.push_back(screen);
  }
  family.Append(battles);
  return family;
}

void KeUIManager::UpdateWindowsVisibility() const {
  const int threshold = UpdateBodyFamilyWindowsVisibility();
  for (const EUIOpenType layer : {EUIOpenType::Notice, EUIOpenType::Tutorial, EUIOpenType::PopUp}) {
    UpdateWindowsVisibilityInLayer(layer, threshold);
  }
}

int KeUIManager::UpdateBodyFamilyWindowsVisibility() const {
  int threshold = 0;
  bool hiding = false;
  for (const Handle<KeUIWindow> window : CollectBodyFamilyWindows()) {
    // The walk goes on past an exclusive window, since those behind it must still be hidden. With
    // a threshold of 7, a popup of Order 5 is hidden later and one of Order 9 may stay; zero hides
    // none.
    if (threshold == 0 && window->HasOption(EUIWindowOption::ExclusiveInAllLayers)) threshold = window->Order;
    window->SetVisibility(!hiding);
    hiding = hiding || IsExclusive(window);
  }
  return threshold;
}

void KeUIManager::UpdateWindowsVisibilityInLayer(EUIOpenType layer, int orderToHideLessThan) const {
  bool hiding = false;
  for (const Handle<KeUIWindow> window : TopDown(layer)) {
    if (hiding || window->Order < orderToHideLessThan) {
      window->SetVisibility(false);
      continue;
    }
    // An exclusive window hides those below it even before it is open, but only an open one is
    // switched on here.
    hiding = IsExclusive(window);
    if (window->IsOpened()) window->SetVisibility(true);
  }
}

List<Handle<KeUIWindow>> KeUIManager::WindowsUpToCurrent() const {
  List<Handle<KeUIWindow>> visited;
  TraversePostOrderOverWindows(GetRootWindow(currentWindow), currentWindow, visited);
  return visited;
}

// The first screen up to the current window, or else the open one on top: a popup that hangs on no screen, or no
// current window at all, must not leave the bars of a screen that has gone.
Handle<KeUIWindow> KeUIManager::FrontScreen() const {
  if (const auto screen = WindowsUpToCurrent().Find([](auto window) { return IsScreen(window) && window->IsActive(); }))
    return screen;
  return CollectBodyFamilyWindows().Find([](auto window) { return window->IsOpened(); });
}

void KeUIManager::UpdateHeadFooter() const {
  const Handle<KeUIWindow> screen = FrontScreen();
  // Without a screen the bars keep the state they had.
  if (!screen) return;
  if (headerMenu) headerMenu->SetVisibility(screen->HeaderMenuEnabled());
  if (footerMenu) footerMenu->SetVisibility(screen->FooterMenuEnabled());
  if (chatView) chatView->SetVisibility(screen == WindowOf<KeUIHome>());
}

void KeUIManager::UpdateBgm() const {
  // Children come before their parent, so a popup's own music wins over its screen's. When no
  // window has music, nothing is changed.
  if (const auto window = WindowsUpToCurrent().Find([](auto each) { return each->HasBGM(); })) window->SetBGM();
}

}  // namespace kest
