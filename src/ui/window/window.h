#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "assets/asset.h"
#include "engine/async/observable.h"
#include "ui/window/window_context.h"

namespace kest {

// The layer that a window opens in. The battle values equal the layers of their canvases' nodes.
enum class EUIOpenType {
  Header,
  Body,
  PopUp,
  Tutorial,
  Notice,
  GachaBody,
  GachaPopup,
  GachaNotice,
  BattleLayer1 = 8,
  BattleLayer2 = 10,
  BattleLayer3 = 11
};
KEST_ENUM(EUIOpenType, Header, Body, PopUp, Tutorial, Notice, GachaBody, GachaPopup, GachaNotice, BattleLayer1,
          BattleLayer2, BattleLayer3);

enum class EUIWindowOption {
  None = 0,
  ExclusiveInLayer = 1,      // hides the windows below it in its layer
  ExclusiveInAllLayers = 4,  // and the popups and notices opened before it
  OpenOptions = 5,
  NoPoolOnClose = 32,  // stays registered when closed
};
constexpr EUIWindowOption operator|(EUIWindowOption a, EUIWindowOption b) {
  return static_cast<EUIWindowOption>(static_cast<int>(a) | static_cast<int>(b));
}

class KeUIManager;
class KeUIWindowRef;

// Whether anyone can ask a class for its window, as a manager is asked for itself: a window is reached through its
// opener or its events, so no window class answers. Asked from here, a private Existing() for the window's own files
// does not count.
template <class T>
concept FoundByItsClass = requires { T::Existing(); };

// Who may find a window of class T on a node: T itself, which may hand it to the parts it names (PartKey), the manager
// and what makes a window anew. Everyone else has a window from its opener, or a KeUIWindowRef, which cannot be told
// anything; and no handle but a window's can be cast to a window.
template <class T>
class KeUIWindowKey {
  friend T;
  friend class KeUIManager;
  friend class KeUIWindowRef;
  // Which makes a window anew from its template.
  friend class KeAssetManager;
  KeUIWindowKey() = default;
};

// A screen, popup or notice. KeUIManager::Open hands it to the caller to be filled, and opens it in the late update.
// Windows form a tree: closing one closes those that were opened from it.
class KeUIWindow : public KeAssetUI {
  KEST_COMPONENT;

 public:
  template <class T>
  using LookupKey = KeUIWindowKey<T>;
  // Asked wherever a window class is registered or added to a node.
  template <class T>
  static consteval bool Admits() {
    static_assert(!FoundByItsClass<T>,
                  "a window is found by no class of its own: Existing() stays private to its files");
    return true;
  }

  // Game states call this to show their base window again; everyone else asks the manager.
  void Open();
  // Asked for before the window has finished opening, the close follows right after.
  virtual void Close();
  void CloseNextWindow();
  // Data that the window shows has changed.
  virtual void Refresh() {}
  // Refreshes the window whenever `event` comes while it is open. Once, from OnStart.
  template <class T>
  void RefreshOn(const Subject<T>& event) {
    event.Subscribe(this, [this] {
      if (IsOpened()) Refresh();
    });
  }
  // For a window that this one opens and that hands back "what you show has changed": refreshes this one if it is
  // still open then.
  std::function<void()> RefreshAction() const {
    return Guarded([this] {
      if (IsOpened()) const_cast<KeUIWindow*>(this)->Refresh();
    });
  }
  void Activate() { OnActivateWindow(); }
  bool IsOpened() const { return state == State::Open || state == State::Closing; }

  // While the window is free in its pool these yield at once.
  Observable<> OnOpenAsObservable() const;
  Observable<> OnCloseAsObservable() const;
  // Runs at the window's next close, once, unless the window is asked for again before then: it is then the later
  // opener's. An action that captures `this` needs Guarded.
  void SetCloseAction(std::function<void()> action);
  // Ends at the next close, or is cancelled when the window is destroyed first.
  Task<> WaitForClose() const;

  // In the first late update after the window has started. It replaces an action that has not run yet.
  void RunOnLateUpdate(std::function<void()> action);

  virtual void SetPrevWindow(Handle<KeUIWindow> prevWindow);
  // The window this one hangs below, to hang another on or to close, not to call.
  KeUIWindowRef PrevWindow() const;
  // In the order they were attached.
  List<KeUIWindowRef> NextWindows() const;
  // The parent, its parent, and so on.
  List<KeUIWindowRef> FromPrevWindowToRoot() const;
  // The footer as the nearest window below on the body or a battle layer shows it: for a window laid over the screen
  // it came from.
  bool FooterOfWindowBelow() const;

  virtual void SetVisibility(bool visible) { SetActive(visible); }
  virtual bool GetVisibility() const { return IsActive(); }
  virtual bool HeaderMenuEnabled() const { return m_bVisibleHeaderMenu; }
  virtual bool FooterMenuEnabled() const { return m_bVisibleFooterMenu; }
  virtual bool HasBGM() const { return !m_stBGM.empty(); }
  virtual void SetBGM();
  virtual void SetVoice();
  // Its own marks again, as a tutorial begins or ends over it.
  virtual void UpdateNotifyMark() {}

  virtual bool IsAllowedBackNavigation() const { return true; }
  // True when the window has dealt with the back key itself.
  virtual bool ProcessSelfBackNavigation() { return false; }

  // Any of the flags.
  bool HasOption(EUIWindowOption flags) const { return (static_cast<int>(Options) & static_cast<int>(flags)) != 0; }
  void GetAsset(EAssetType type) override;

  int Order = 0;
  EUIOpenType OpenType = EUIOpenType::Body;
  EUIWindowOption Options = EUIWindowOption::None;

 protected:
  void Start() override;
  // At every open.
  virtual void OnSetupView() {}
  // The window has become the current one.
  virtual void OnActivateWindow() {}

  bool m_bVisibleHeaderMenu = true;
  bool m_bVisibleFooterMenu = true;
  std::string m_stBGM;
  std::string m_stVoice;
  bool m_bBGMReset = false;

 private:
  friend class KeUIManager;
  enum class State { Closed, Requested, Opening, Open, Closing };

  bool IsKeyed() const final { return true; }

  void RunPendingAction();
  void ShowBehindPopup();
  void StayBelow(Handle<KeUIWindow> popup);
  void LeaveChildren();
  // Gives up a requested open.
  void Abandon();
  List<Handle<KeUIWindow>> Children() const;
  List<Handle<KeUIWindow>> Ancestors() const;
  Handle<KeUIWindow> FindNewCurrentWindow() const;
  Handle<KeUIWindow> LastActiveDescendant() const;
  bool Reaches(Handle<KeUIWindow> window) const;
  void DropLinksTo(Handle<KeUIWindow> window);

  Handle<KeUIWindow> prev;
  // A window that moved to another parent stays listed here, which lets a main screen take it back.
  List<Handle<KeUIWindow>> next;
  Subject<> onOpen;
  Subject<> onClose;
  std::function<void()> pendingAction;
  Disposable disposableForLateUpdateAction;
  State state = State::Closed;
  bool closesOnceOpen = false;
  bool startCalled = false;
  // Counts the times the window was asked for, so that a close action knows whether its opening is still the last.
  std::int64_t openings = 0;
};

// A window found rather than handed over: enough to ask whether it is open or shows, to close it, or to hang a window
// or a request on it, but not to call it. What it shows reaches it by an event or from its opener.
class KeUIWindowRef {
 public:
  KeUIWindowRef() = default;
  // Any window can be narrowed to this, for a function that only hangs something on it.
  KeUIWindowRef(Handle<KeUIWindow> found) : window(std::move(found)) {}  // NOLINT: implicit on purpose
  // The window that a node lies in, as a part finds the window it belongs to.
  static KeUIWindowRef Around(const Node& node);
  explicit operator bool() const { return bool(window); }
  // A resident screen or bar.
  bool IsMain() const;
  // Whether the back key closes it, or leaves it to wait for a tap of its own.
  bool IsAllowedBackNavigation() const { return window && window->IsAllowedBackNavigation(); }
  EUIOpenType Layer() const { return window ? window->OpenType : EUIOpenType::Body; }
  bool IsOpened() const { return window && window->IsOpened(); }
  bool IsActiveInHierarchy() const;
  bool GetVisibility() const { return window && window->GetVisibility(); }
  // Hidden while a window laid over it shows, as the back key would leave it.
  void SetVisibility(bool visible) const {
    if (window) window->SetVisibility(visible);
  }
  // Its node, to find a control under it; no window is found on a node but by its own class.
  Handle<Node> GetNode() const { return window ? window->GetNode() : nullptr; }
  void Close() const {
    if (window) window->Close();
  }
  // And what hangs on it, which is how a window leads back to it.
  void CloseNextWindow() const {
    if (window) window->CloseNextWindow();
  }
  // Ends at once when there is no window.
  Task<> WaitForClose() const;
  friend bool operator==(const KeUIWindowRef& ref, const Handle<KeUIWindow>& window) { return ref.window == window; }
  friend bool operator==(const KeUIWindowRef& ref, const KeUIWindowRef& other) { return ref.window == other.window; }

 private:
  friend class KeUIManager;
  friend class KTApiServer;

  Handle<KeUIWindow> window;
};

inline KeUIWindowRef KeUIWindow::PrevWindow() const { return prev; }

// A resident screen or bar. It is always a root, and the back key leaves it alone.
class KeUIMain : public KeUIWindow {
 public:
  void SetPrevWindow(Handle<KeUIWindow> prevWindow) override;
  bool IsAllowedBackNavigation() const override { return false; }
  // Its game state is ending.
  virtual void DoEnd() {}

 protected:
  void OnStart() override { Options = EUIWindowOption::ExclusiveInLayer | EUIWindowOption::NoPoolOnClose; }
};

}  // namespace kest
