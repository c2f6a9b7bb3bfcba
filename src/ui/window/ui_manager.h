#pragma once

#include <string>
#include <string_view>

#include "core/singleton_manager.h"
#include "ui/window/window.h"

namespace kest {

class Camera;
class Canvas;
class KeUIHome;

// Opens, finds and stacks the windows of its scene. It works, doing nothing, in a scene without "UIRoot".
class KeUIManager : public KeSingletonManager<KeUIManager> {
  KEST_COMPONENT;

 public:
  // The window, to be filled at once; it opens in the late update. Null, with an error, when the template is missing.
  // Without a parent it hangs below the current window.
  template <class T = KeUIWindow>
  Handle<T> Open(std::string_view path, EUIOpenType layer, Handle<KeUIWindow> parent = nullptr) {
    return Request(path, layer, parent).template As<T>();
  }
  template <class T = KeUIWindow>
  Handle<T> OpenPopup(std::string_view path, Handle<KeUIWindow> parent = nullptr,
                      EUIOpenType layer = EUIOpenType::PopUp) {
    return Open<T>(path, layer, parent);
  }
  template <class T = KeUIWindow>
  Handle<T> OpenBody(std::string_view path, Handle<KeUIWindow> parent = nullptr) {
    return Open<T>(path, EUIOpenType::Body, parent);
  }
  template <class T = KeUIWindow>
  Handle<T> OpenNotice(std::string_view path, EUIOpenType layer = EUIOpenType::Notice) {
    return Open<T>(path, layer);
  }

  // The window of a class that another hands over to be filled, and its parent given as found by class.
  template <class T = KeUIWindow>
  Handle<T> Open(std::string_view path, EUIOpenType layer, KeUIWindowRef parent) {
    return Open<T>(path, layer, parent.window);
  }
  template <class T = KeUIWindow>
  Handle<T> OpenPopup(std::string_view path, KeUIWindowRef parent, EUIOpenType layer = EUIOpenType::PopUp) {
    return Open<T>(path, layer, parent.window);
  }
  template <class T = KeUIWindow>
  Handle<T> OpenBody(std::string_view path, KeUIWindowRef parent) {
    return Open<T>(path, EUIOpenType::Body, parent.window);
  }

  // These go by the exact class, which need only be forward-declared.
  // Whether a window is open, to close it, or to hang something on it; it cannot be called through this.
  template <class T>
  KeUIWindowRef WindowOf() const {
    return KeUIWindowRef(GetByType(TypeName(typeid(T*))));
  }
  // The open window of a class, to be told something: tools/scripts/check-windows refuses each call that it does not
  // list with why neither an event nor the opener serves.
  template <class T>
  Handle<T> FindByClass() const {
    return GetByType(TypeName(typeid(T*))).template As<T>();
  }
  template <class T>
  void Refresh() const {
    RefreshByType(TypeName(typeid(T*)));
  }
  template <class T>
  void CloseIfOpen() const {
    WindowOf<T>().Close();
  }
  template <class T>
  bool ActiveHierarchy() const {
    return WindowOf<T>().IsActiveInHierarchy();
  }
  // By the last segment of the asset path, like WindowOf.
  KeUIWindowRef Get(std::string_view name) const;
  // A popup is open, or asked for and about to open.
  bool IsPopupUp() const;
  // Like WindowOf, in the order they were first opened.
  List<KeUIWindowRef> Windows() const;

  // The front window, to compare with or hang a window on, like WindowOf.
  KeUIWindowRef CurrentWindow() const { return currentWindow; }
  KeUIWindowRef CurrentWindowInNotice() const { return currentWindowInNotice; }
  // Brings the window to the front and settles what shows and sounds around it. `isNotice` says which of the two
  // current windows a null one clears.
  void SetCurrentWindow(Handle<KeUIWindow> window, bool isNotice = false);
  void ProcessBackNavigation();
  // The front notice opened over the waiting overlay, as a store's dialog does, and takes input while it waits.
  bool IsFrontNoticeOverWait() const;

  Handle<Node> GetUIRoot(EUIOpenType layer) const;
  Handle<Node> UIRootGacha() const;
  Handle<Canvas> MainCanvas() const { return mainCanvas; }
  Handle<Camera> GetBattleCamera(int nodeLayer) const;
  Handle<Canvas> GetUIBattleCanvas(int nodeLayer) const;
  // Shows the gacha canvas in place of the main one, or the reverse.
  void VisibleGachaUIRoot(bool visible);

  // The header, the footer and the lobby's chat. Windows never get them; they ask through what follows.
  void OpenMainMenu();
  // Shows or hides the bars as the front screen now wants them (`HeaderMenuEnabled`, `FooterMenuEnabled`).
  void UpdateBars() const { UpdateHeadFooter(); }
  // The footer's tabs stay hidden while this window is open, as a battle or the room that waits for one asks.
  void HideFooterTabsWhileOpen(Handle<KeUIWindow> window);
  // False while any such window is open; the footer follows it.
  const ReactiveProperty<bool>& FooterTabsShown() const { return footerTabsShown; }
  // Where loot flies to reach the bag, and what the bag's tab does as it lands; the footer plugs them in.
  void SetBagTab(Handle<Node> icon, std::function<void()> onLoot);
  // Null without a footer.
  Handle<Node> BagTab() const { return bagTab; }
  void LootReachedBag() const;
  // The hunt's window, or the battle test bed's in its place, made once; Get("Battle_Main") finds it.
  Task<> CreateMainBattleAsync();
  Task<> CreateTestBedBattleAsync();
  void PrepareUIWait();
  // The item tooltip, on the canvas of `target`, for the caller to fill. Opening any other window closes it.
  Handle<KeUIWindow> OpenItemTooltip(Handle<Node> target);

  bool BelongToScene() const override { return true; }

 protected:
  void Initialize() override;
  void Start() override;

 private:
  Task<> CreateBattleMainAsync(std::string path);
  friend class KeUIWindow;
  friend class KeUIWindowContext;
  struct Entry {
    std::string name;
    Handle<KeUIWindow> window;
  };

  // The key that finds a window on a node.
  static KeUIWindowKey<KeUIWindow> Key() { return {}; }
  List<Handle<KeUIWindow>> Registered() const;
  Handle<KeUIWindow> FindActiveBodyWin() const;
  Handle<KeUIWindow> Request(std::string_view path, EUIOpenType layer, Handle<KeUIWindow> parent);
  void OpenRequested(Handle<KeUIWindow> window, bool hasParent);
  Handle<KeUIWindow> Find(std::string_view name) const;
  Handle<KeUIWindow> GetByPath(std::string_view path, EUIOpenType layer);
  Handle<KeUIWindow> Create(std::string_view path, EUIOpenType layer) const;
  Handle<KeUIWindow> GetByType(std::string_view className) const;
  void RefreshByType(std::string_view className) const;
  void Remove(Handle<KeUIWindow> window);
  void Unlink(Handle<KeUIWindow> window) const;
  void CheckContentsOpen(Handle<KeUIWindow> window) const;
  Handle<Node> WaitRoot() const;

  // ui_manager_visibility.cpp
  static void TraversePostOrderOverWindows(Handle<KeUIWindow> window, Handle<KeUIWindow> stopAt,
                                           List<Handle<KeUIWindow>>& visited);
  static Handle<KeUIWindow> GetRootWindow(Handle<KeUIWindow> window);
  List<Handle<KeUIWindow>> TopDown(EUIOpenType layer) const;
  List<Handle<KeUIWindow>> CollectBodyFamilyWindows() const;
  List<Handle<KeUIWindow>> WindowsUpToCurrent() const;
  void UpdateWindowsVisibility() const;
  int UpdateBodyFamilyWindowsVisibility() const;
  void UpdateWindowsVisibilityInLayer(EUIOpenType layer, int orderToHideLessThan) const;
  Handle<KeUIWindow> FrontScreen() const;
  void UpdateHeadFooter() const;
  void SetFooterTabsHiddenBy(Handle<KeUIWindow> window, bool hides);
  void UpdateBgm() const;

  Handle<Camera> mainCamera;
  Handle<Canvas> mainCanvas;
  List<Handle<Camera>> battleCameras;
  List<Handle<Canvas>> battleCanvases;
  Handle<Camera> gachaCamera;
  Handle<Canvas> gachaCanvas;

  List<Entry> windows;
  Handle<KeUIWindow> currentWindow;
  Handle<KeUIWindow> currentWindowInNotice;
  Handle<KeUIWindow> headerMenu;
  Handle<KeUIWindow> footerMenu;
  // Over the lobby only, beside the bars.
  Handle<KeUIWindow> chatView;
  List<Handle<KeUIWindow>> footerTabHiders;
  ReactiveProperty<bool> footerTabsShown{true};
  Handle<Node> bagTab;
  std::function<void()> onLootAtBag;
  // Found by name and class like the others, but never registered.
  Handle<KeUIWindow> uiBattleMain;
  Handle<KeUIWindow> uiTooltipRwdItem;
  // The waiting overlay, on the notice layer of the canvas that shows.
  Handle<Node> uiWait;
  // The back key went down while a request held the player up.
  bool isBackHeldUp = false;
  // Whether a request held the player up as the last frame ended.
  bool wasHeldUp = false;
  int currentOpenOrder = 0;
};

}  // namespace kest
