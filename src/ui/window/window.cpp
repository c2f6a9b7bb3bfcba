/*
 * Takes a window through its states from opening to closing and keeps the tree that links it to
 * its opener. RunOnLateUpdate() holds an action back until the window has started; Open() then
 * makes the window current through KeUIManager, lets it set itself up and announces it. Close()
 * settles the children, chooses the next current window, hands it to the manager and only then
 * announces the close and gives the asset back. In the tree `prev` decides who the parent is,
 * while `next` may still list windows that have moved elsewhere, so code that walks down has to
 * allow for such entries.
 */
#include "ui/window/window.h"

#include "core/debug.h"
#include "core/sound/sound_manager.h"
#include "engine/async/main_loop.h"
#include "engine/async/wait.h"
#include "engine/audio/audio_clip.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "net/api_server.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

std::string NameOf(Handle<KeUIWindow> window) { return window ? window->Name() : std::string(); }

Task<> WaitFor(Observable<> stream) { co_await FirstValue(stream); }

List<KeUIWindowRef> Refs(const List<Handle<KeUIWindow>>& windows) {
  List<KeUIWindowRef> refs;
  for (const Handle<KeUIWindow> window : windows) refs.emplace_back(window);
  return refs;
}

// The arguments are taken by value because SetVoice() does not wait for the task. A clip of 3
// seconds gives a wait of 3.5, and the window may have closed by then, so it is checked again
// before its music starts. Without a clip the music is not touched.
Task<> PlayVoiceThenMusic(Handle<KeUIWindow> window, std::string voice) {
  constexpr double kPauseSeconds = 0.5;
  const Ref<AudioClip> clip = co_await KeSoundManager::PlayTalkAsync(voice, true);
  if (!clip) co_return;
  co_await Delay(clip->Length() + kPauseSeconds);
  if (window && window->IsOpened()) window->SetBGM();
}

bool ShowsFooterOf(EUIOpenType layer) {
  return layer == EUIOpenType::Body || layer == EUIOpenType::BattleLayer1 || layer == EUIOpenType::BattleLayer2 ||
         layer == EUIOpenType::BattleLayer3;
}

}  // namespace

KEST_REGISTER(KeUIWindow, KeAssetUI) {
  KEST_FIELDS(m_bVisibleHeaderMenu, m_bVisibleFooterMenu, m_stBGM, m_stVoice, m_bBGMReset);
  KEST_HANDLERS(Close);
}
KEST_REGISTER(KeUIMain, KeUIWindow) {}

void KeUIWindow::Start() {
  RunGuarded(TypeName(typeid(*this)), [this] { KeAssetUI::Start(); });
  startCalled = true;
  RunPendingAction();
}

void KeUIWindow::GetAsset(EAssetType type) {
  KeAssetUI::GetAsset(type);
  // Links from an earlier use must not tie the window to an old tree.
  prev = nullptr;
  next.clear();
}

void KeUIWindow::RunOnLateUpdate(std::function<void()> action) {
  pendingAction = std::move(action);
  // Dropping the earlier subscription keeps one late update from serving two requests. A window
  // that has not started is only activated here; its Start() then runs the stored action.
  disposableForLateUpdateAction.Dispose();
  disposableForLateUpdateAction = MainLoop::On(Phase::LateUpdate).AsObservable().First().Subscribe(this, [this] {
    if (IsFreeInPool()) return;
    // Another window may have hidden this one before it could start.
    startCalled ? RunPendingAction() : SetActive(true);
  });
}

void KeUIWindow::RunPendingAction() {
  // The action is taken out before it runs, so it cannot run twice and may itself store a new one.
  if (const std::function<void()> action = std::exchange(pendingAction, nullptr)) action();
}

void KeUIWindow::Open() {
  // A window opened again while open keeps its state, so IsOpened() stays true throughout.
  if (state != State::Open) state = State::Opening;
  KeUIManager& manager = KeUIManager::Instance();
  const Handle<KeUIWindow> current = manager.currentWindow;
  const bool popupStays =
      OpenType == EUIOpenType::Body && current && current != prev && current->OpenType == EUIOpenType::PopUp;

  // However badly the set-up goes, the window ends up open, so that the player can close it.
  const std::string_view source = TypeName(typeid(*this));
  RunGuarded(source, [&] { manager.SetCurrentWindow(popupStays ? current : this, OpenType == EUIOpenType::Notice); });
  RunGuarded(source, [this] { OnSetupView(); });
  // The set-up may itself have closed or destroyed the window; it must not be marked open again,
  // and `onOpen` stays silent.
  if (!IsAlive() || state == State::Closed) return;
  if (popupStays) ShowBehindPopup();

  // The state changes before StayBelow(), because FrontScreen() may fall back on windows that
  // report IsOpened() when the bars are updated.
  state = State::Open;
  if (popupStays) StayBelow(current);
  onOpen.OnNext();
  // The qualified call runs this version and no override; an override that passed the early
  // request on has already run.
  if (std::exchange(closesOnceOpen, false)) KeUIWindow::Close();
}

// A popup asked for while no window was current, as one that comes with a change of game state, hangs on the screen
// that opens behind it: closing, it gives the screen back, and the bars are the screen's meanwhile.
void KeUIWindow::StayBelow(Handle<KeUIWindow> popup) {
  // A popup that already leads to this screen is left alone, as hanging it below would turn the
  // tree into a ring.
  if (popup && !popup->prev && popup->IsOpened() && !popup->Reaches(this)) popup->SetPrevWindow(this);
  KeUIManager::Instance().UpdateHeadFooter();
}

void KeUIWindow::ShowBehindPopup() {
  const Handle<Node> node = GetNode();
  const bool isCovered = std::ranges::any_of(
      node->Parent()->Children(), [&](Handle<Node> sibling) { return sibling != node && sibling->IsActive(); });
  SetVisibility(!isCovered);
  if (isCovered) node->SetAsFirstSibling();
}

void KeUIWindow::Close() {
  // A close that comes too early is only noted, and Open() carries it out at its end. A second
  // call during the closing finds the state Closing and returns.
  if (state == State::Requested || state == State::Opening) closesOnceOpen = true;
  if (state != State::Open || !IsAlive()) return;
  state = State::Closing;

  LeaveChildren();
  GetNode()->SetAsFirstSibling();
  SetVisibility(false);

  KeUIManager& manager = KeUIManager::Instance();
  manager.Unlink(this);
  const Handle<KeUIWindow> newCurrent = FindNewCurrentWindow();
  const bool pools = !HasOption(EUIWindowOption::NoPoolOnClose);
  // A window that goes to the pool leaves the registry before the new current one is set, so
  // TopDown() no longer finds it.
  if (pools) manager.Remove(this);
  state = State::Closed;
  RunGuarded(TypeName(typeid(*this)), [&] { manager.SetCurrentWindow(newCurrent, OpenType == EUIOpenType::Notice); });
  // Listeners run with the state already Closed but before the asset goes back, after which the
  // window counts as free.
  onClose.OnNext();
  if (pools) PutAsset();
}

// Notices outlast the notice below them, and so does a window that has yet to open: they move up to the parent.
void KeUIWindow::LeaveChildren() {
  const auto heir = Ancestors().Find([](auto above) { return above->state != State::Closing; });
  for (const Handle<KeUIWindow> child : Children()) {
    // Entries whose `prev` points elsewhere have moved to another parent and are not this window's
    // to hand on. Open children of anything but a notice stay listed, for CloseNextWindow() to
    // close.
    if (child->prev != this || (OpenType != EUIOpenType::Notice && child->IsOpened())) continue;
    next.Remove(child);
    // Cleared first, so that SetPrevWindow() does not report an open child as already having a
    // parent.
    child->prev = nullptr;
    child->SetPrevWindow(heir);
  }
  if (OpenType != EUIOpenType::Notice) CloseNextWindow();
}

void KeUIWindow::CloseNextWindow() {
  // The list is emptied before the loop, so a child that changes it while closing cannot disturb
  // the walk.
  for (const Handle<KeUIWindow> child : std::exchange(next, {})) {
    if (child && child->IsOpened()) RunGuarded(NameOf(child), [&] { child->Close(); });
  }
}

void KeUIWindow::Abandon() {
  // A window that never opened gets no successor and no `onClose`; its children still move up and
  // it leaves the manager.
  if (IsOpened()) return Close();
  state = State::Closed;
  LeaveChildren();
  SetVisibility(false);
  KeUIManager::Instance().Unlink(this);
  if (HasOption(EUIWindowOption::NoPoolOnClose)) return;
  KeUIManager::Instance().Remove(this);
  PutAsset();
}

Handle<KeUIWindow> KeUIWindow::FindNewCurrentWindow() const {
  const KeUIManager& manager = KeUIManager::Instance();
  Handle<KeUIWindow> parent = prev;
  while (parent && parent->IsFreeInPool()) parent = parent->prev;
  // A root leaves the current window of its kind in place, or none if that was itself.
  if (!parent) {
    const auto current = OpenType == EUIOpenType::Notice ? manager.currentWindowInNotice : manager.currentWindow;
    return current == this ? nullptr : current;
  }

  if (parent->Children().empty()) {
    const bool lostItsScreen =
        OpenType == EUIOpenType::PopUp && parent->OpenType == EUIOpenType::Body && !parent->IsActiveAndEnabled();
    const Handle<KeUIWindow> screen = lostItsScreen ? manager.FindActiveBodyWin() : nullptr;
    return screen ? screen : parent;
  }
  // Siblings come before the parent. If P still has X and Y, and Y has an active child Z, then Z
  // becomes current. With no active window below P, the end of the newest branch is taken.
  if (const Handle<KeUIWindow> active = parent->LastActiveDescendant()) return active;
  while (!parent->Children().empty()) parent = parent->Children().back();
  return parent;
}

Handle<KeUIWindow> KeUIWindow::LastActiveDescendant() const {
  const List<Handle<KeUIWindow>> children = Children();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    // Deeper windows are asked first, so an active one is found even below an inactive child.
    if (const Handle<KeUIWindow> deeper = (*child)->LastActiveDescendant()) return deeper;
    if ((*child)->IsActive()) return *child;
  }
  return nullptr;
}

void KeUIWindow::SetPrevWindow(Handle<KeUIWindow> prevWindow) {
  if (prevWindow == this) return;
  if (prev && prev != prevWindow && !prev->IsFreeInPool() && IsOpened()) {
    KeDebug::LogError(Format("PrevWindow is not null. PrevWindow={0} NewPrevWindow={1} CurWindow={2}", NameOf(prev),
                             NameOf(prevWindow), Name()));
  }
  // When the new parent hangs below this window, its branch moves up first.
  for (Handle<KeUIWindow> above = prevWindow; above; above = above->prev) {
    // With A over B over C, hanging B below C first moves C up to A, which gives A over C over B.
    if (above->prev != this) continue;
    above->prev = nullptr;
    above->SetPrevWindow(prev);
    break;
  }
  prev = prevWindow;
  if (!prevWindow) return;
  // In that example B still lists C, and the entry has to go before C lists B. Removing and
  // appending afterwards keeps the window listed once, as the newest child.
  DropLinksTo(prevWindow);
  prevWindow->next.Remove(this);
  prevWindow->next.emplace_back(this);
}

bool KeUIWindowContext::IsValid() const {
  const Handle<KeUIManager> manager = KeUIManager::Existing();
  return sourceWindow && sourceWindow->IsOpened() && manager && manager->Registered().Contains(sourceWindow);
}

KeUIWindowRef KeUIWindowContext::SourceWindow() const { return sourceWindow; }

bool KeUIWindow::Reaches(Handle<KeUIWindow> window) const {
  return window == this || std::ranges::any_of(Children(), [&](auto child) { return child->Reaches(window); });
}

// Only left-over entries can still lead to the new parent, and they would close a cycle.
void KeUIWindow::DropLinksTo(Handle<KeUIWindow> window) {
  for (const Handle<KeUIWindow> child : Children()) {
    // A true child is searched further down, while a left-over entry that leads to the window is
    // cut off whole.
    if (child->prev == this) {
      child->DropLinksTo(window);
    } else if (child->Reaches(window)) {
      next.Remove(child);
    }
  }
}

List<Handle<KeUIWindow>> KeUIWindow::Children() const {
  // The result is a new list, so callers may change `next` while they walk it.
  return next.Where([](Handle<KeUIWindow> child) { return child && !child->IsFreeInPool(); });
}

List<Handle<KeUIWindow>> KeUIWindow::Ancestors() const {
  List<Handle<KeUIWindow>> ancestors;
  for (Handle<KeUIWindow> above = prev; above; above = above->prev) ancestors.push_back(above);
  return ancestors;
}

List<KeUIWindowRef> KeUIWindow::NextWindows() const { return Refs(Children()); }
List<KeUIWindowRef> KeUIWindow::FromPrevWindowToRoot() const { return Refs(Ancestors()); }

bool KeUIWindow::FooterOfWindowBelow() const {
  for (const Handle<KeUIWindow> window : Ancestors()) {
    // Popups on the way down are passed over: for a popup on a popup on a body screen, the screen
    // answers.
    if (window && ShowsFooterOf(window->OpenType)) return window->FooterMenuEnabled();
  }
  return false;
}

Observable<> KeUIWindow::OnOpenAsObservable() const {
  return IsFreeInPool() ? Observable<>::Return() : onOpen.AsObservable();
}

Observable<> KeUIWindow::OnCloseAsObservable() const {
  return IsFreeInPool() ? Observable<>::Return() : onClose.AsObservable();
}

void KeUIWindow::SetCloseAction(std::function<void()> action) {
  // For this opening alone: a window that opens again, for another story or opener, must not do the last one's bidding,
  // whether it closed in between or was asked for again while open.
  if (!action) return;
  // If the count was 3 here and the window is asked for again, it no longer matches at the close
  // and the action is dropped.
  SubscribeUntilUnload(OnCloseAsObservable().First(), [this, opening = openings, action = std::move(action)] {
    if (opening == openings) action();
  });
}

Task<> KeUIWindow::WaitForClose() const { return WaitFor(OnCloseAsObservable()); }

KeUIWindowRef KeUIWindowRef::Around(const Node& node) {
  return node.GetInParents<KeUIWindow>(KeUIWindowKey<KeUIWindow>());
}

bool KeUIWindowRef::IsMain() const { return bool(window.As<KeUIMain>()); }

bool KeUIWindowRef::IsActiveInHierarchy() const { return window && window->GetNode()->IsActiveInHierarchy(); }

Task<> KeUIWindowRef::WaitForClose() const {
  if (window) co_await window->WaitForClose();
}

void KeUIWindow::SetBGM() {
  if (HasBGM()) KeSoundManager::PlayBgmAsync(m_stBGM, m_bBGMReset, true);
}

void KeUIWindow::SetVoice() {
  if (!m_stVoice.empty()) PlayVoiceThenMusic(this, m_stVoice);
}

// The base version is not called, so `prev` is not set and the window stays a root, though others
// can still hang below it.
void KeUIMain::SetPrevWindow(Handle<KeUIWindow>) { KeDebug::LogWarning("KeUIMain does not allow SetPrevWindow."); }

}  // namespace kest
