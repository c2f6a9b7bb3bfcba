#include "ui/window/ui_manager.h"

#include "core/singleton_making.h"
#include "engine/async/main_loop.h"

#include "assets/asset_manager.h"
#include "core/breadcrumb_manager.h"
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/devtools/console.h"
#include "core/sound/sound_manager.h"
#include "core/utils/transform_utils.h"
#include "engine/async/main_loop.h"
#include "engine/input/input.h"
#include "engine/render/canvas.h"
#include "engine/resources/resources.h"
#include "engine/scene/bindings.h"
#include "engine/scene/world.h"
#include "engine/text/format.h"
#include "net/api_server.h"
#include "tables/client/table_manager.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_features.h"

namespace kest {

KEST_SINGLETON(KeUIManager);
namespace {

constexpr int kGachaNodeLayer = 12;

std::string_view ClassOf(const KeUIWindow& window) { return TypeName(typeid(window)); }

Handle<Node> ChildOf(Handle<Canvas> canvas, std::string_view name) {
  return canvas ? canvas->GetNode()->Find(name) : nullptr;
}

// True when the window has dealt with the back key, by itself or by closing.
bool TakesBackKey(Handle<KeUIWindow> window) {
  if (!window || !window->IsAllowedBackNavigation()) return false;
  if (!window->ProcessSelfBackNavigation()) window->Close();
  return true;
}

bool IsAbove(Handle<KeUIWindow> notice, Handle<Node> overlay) {
  const Handle<Node> top = notice ? notice->GetNode() : nullptr;
  return overlay && top && top->Parent() == overlay->Parent() && top->SiblingIndex() > overlay->SiblingIndex();
}

// While a request is pending, the back key is only for a notice that opened over the waiting overlay, such as a
// store's dialog.
bool IsHeldUpBelow(Handle<Node> overlay, Handle<KeUIWindow> notice) {
  return overlay && KTApiServer::Instance().WaitInfo.ShouldBlockInput() && !IsAbove(notice, overlay);
}

}  // namespace

KEST_REGISTER(KeUIManager, Component) {
  KEST_OPTIONAL_FIELDS(mainCamera, battleCameras, battleCanvases, gachaCamera, gachaCanvas);
}

void KeUIManager::Initialize() {
  if (const Handle<Node> root = World::Find("UIRoot")) mainCanvas = root->Get<Canvas>();
  if (mainCanvas) mainCanvas->SetCamera(mainCamera);
  if (gachaCanvas) gachaCanvas->SetCamera(gachaCamera);
  for (int i = 0; i < battleCanvases.Count(); ++i) battleCanvases[i]->SetCamera(battleCameras[i]);
  KeSoundManager::SetBattleCameraOfLayer(
      [manager = Handle<KeUIManager>(this)](int layer) { return manager ? manager->GetBattleCamera(layer) : nullptr; });
}

void KeUIManager::Start() {
  Input::OnBack().Subscribe(this, [this] { ProcessBackNavigation(); });
  KeUIUtils::ListenForNotices(this);
  // A key pressed while a request was pending stays held up, even if the answer comes before its release. The press
  // is judged by how things stood before its frame, so that a press that itself sends a request, as one that ends an
  // edit does, still goes on to close the window.
  MainLoop::On(Phase::Update).Subscribe(this, [this] {
    if (Input::WasKeyPressed(Key::Escape) && Input::IsKeyDown(Key::Escape)) isBackHeldUp = wasHeldUp;
    wasHeldUp = IsHeldUpBelow(uiWait, currentWindowInNotice);
  });
}

Handle<KeUIWindow> KeUIManager::Request(std::string_view path, EUIOpenType layer, Handle<KeUIWindow> parent) {
  // Made once, by its state or the manager, a resident window is opened again by its state alone (start values tell
  // it what to show): handing it to whoever asks would hand out an open window to be told things.
  if (Find(Resources::NameOf(path)).As<KeUIMain>()) {
    KeDebug::LogError(Format("{0} is a resident window, which only its state opens again", path));
    return nullptr;
  }
  const Handle<KeUIWindow> tooltip = std::exchange(uiTooltipRwdItem, nullptr);
  if (tooltip) tooltip->Close();
  Handle<KeUIWindow> window = GetByPath(path, layer);
  if (!window) return nullptr;
  const bool isNotice = layer == EUIOpenType::Notice;
  KeBreadcrumbManager::Instance().DropTimed(isNotice ? BreadcrumbKey::NoticeWindow : BreadcrumbKey::Window, path);

  if (isNotice || !window.As<KeUIMain>()) {
    if (isNotice) {
      parent = currentWindowInNotice;
    } else if (!parent && currentWindow) {
      parent = ClassOf(*currentWindow) == ClassOf(*window) ? currentWindow->prev : currentWindow;
    }
    // The tooltip closing here cannot hold the new window, or the window would keep a closed parent.
    if (tooltip && parent == tooltip) parent = tooltip->prev;
    // A window cannot hang below itself: it closes, and opens again where it was.
    if (parent && (parent == window || parent->Ancestors().Contains(window))) {
      parent = window->prev;
      if (window->IsOpened()) window->Close();
      window = GetByPath(path, layer);
    }
    window->SetPrevWindow(parent);
  }
  if (isNotice || (layer == EUIOpenType::Body && !window->HasOption(EUIWindowOption::OpenOptions))) {
    window->Options = window->Options | EUIWindowOption::ExclusiveInLayer;
  }

  window->Order = currentOpenOrder++;
  window->OpenType = layer;
  window->closesOnceOpen = false;
  ++window->openings;
  if (window->state == KeUIWindow::State::Closed) window->state = KeUIWindow::State::Requested;
  window->RunOnLateUpdate([this, window, hasParent = bool(parent)] { OpenRequested(window, hasParent); });
  return window;
}

void KeUIManager::OpenRequested(Handle<KeUIWindow> window, bool hasParent) {
  // A screen asked for while no window was current, as with a change of game state, hangs on the screen that opened
  // meanwhile, the state's own, as it would have had that one been current: its close then gives that screen back
  // rather than leaving nothing to show.
  const Handle<KeUIWindow> current = currentWindow;
  if (!hasParent && !window->prev && window->OpenType == EUIOpenType::Body && current && current != window &&
      current->OpenType == EUIOpenType::Body && current->IsOpened() && !current->Ancestors().Contains(window)) {
    window->SetPrevWindow(current);
    hasParent = true;
  }
  if (!hasParent && !window->prev) {
    const List<Handle<KeUIWindow>> children = window->Children();
    if (std::ranges::any_of(children, [&](auto child) { return child->prev != window; })) {
      for (const Handle<KeUIWindow> child : children) child->SetPrevWindow(window);
    }
  }
  // A tab that was left before it could open must not displace the one that followed it.
  const bool wasLeft =
      window->HasOption(EUIWindowOption::NoPoolOnClose) && std::exchange(window->closesOnceOpen, false);
  !wasLeft&& KeUIFeatures::TutorialAllowsWindow(window) ? window->Open() : window->Abandon();
}

Handle<KeUIWindow> KeUIManager::GetByPath(std::string_view path, EUIOpenType layer) {
  Handle<KeUIWindow> window = Find(Resources::NameOf(path));
  if (window) return window;
  window = Create(path, layer);
  if (window) windows.push_back({std::string(Resources::NameOf(path)), window});
  return window;
}

Handle<KeUIWindow> KeUIManager::Create(std::string_view path, EUIOpenType layer) const {
  const Handle<Node> root = GetUIRoot(layer);
  // Asked for as its scene closes, after the canvas went: nobody is left to see it.
  if (!root) {
    KeDebug::LogWarning(Format("No {0} layer is left to open {1} on", layer, path));
    return nullptr;
  }
  const Handle<Node> node = KeAssetManager::Instance().GetAsset(EAssetType::UI, path, root);
  if (!node) {
    KeDebug::LogError(Format("Can't load {0}", path));
    return nullptr;
  }
  const Handle<KeUIWindow> window = node->Get<KeUIWindow>(Key());
  if (!window) {
    node->Destroy();
    KeDebug::LogError(Format("Can't found KeUIWindow component in {0}", path));
  }
  return window;
}

KeUIWindowRef KeUIManager::Get(std::string_view name) const { return Find(name); }

Handle<KeUIWindow> KeUIManager::Find(std::string_view name) const {
  const Entry entry = windows.Find([&](const Entry& each) { return each.window && each.name == name; });
  return !entry.window && name == Resources::NameOf(KeDefine::BATTLE_MAIN_UI_PATH) ? uiBattleMain : entry.window;
}

List<KeUIWindowRef> KeUIManager::Windows() const {
  List<KeUIWindowRef> refs;
  for (const Handle<KeUIWindow> window : Registered()) refs.emplace_back(window);
  return refs;
}

List<Handle<KeUIWindow>> KeUIManager::Registered() const {
  List<Handle<KeUIWindow>> registered;
  for (const Entry& entry : windows) {
    if (entry.window) registered.push_back(entry.window);
  }
  return registered;
}

Handle<KeUIWindow> KeUIManager::GetByType(std::string_view className) const {
  if (uiBattleMain && ClassOf(*uiBattleMain) == className) return uiBattleMain;
  return Registered().Find([&](Handle<KeUIWindow> window) { return ClassOf(*window) == className; });
}

void KeUIManager::RefreshByType(std::string_view className) const {
  for (const Handle<KeUIWindow> window : Registered()) {
    if (window && ClassOf(*window) == className) RunGuarded(className, [&] { window->Refresh(); });
  }
}

Handle<KeUIWindow> KeUIManager::FindActiveBodyWin() const {
  return Registered().Find(
      [](auto window) { return window->OpenType == EUIOpenType::Body && window->IsActiveAndEnabled(); });
}

bool KeUIManager::IsPopupUp() const {
  return std::ranges::any_of(Registered(), [](Handle<KeUIWindow> window) {
    return window->OpenType == EUIOpenType::PopUp && window->state != KeUIWindow::State::Closed &&
           window->state != KeUIWindow::State::Closing;
  });
}

void KeUIManager::Remove(Handle<KeUIWindow> window) {
  std::erase_if(windows, [&](const Entry& entry) { return !entry.window || entry.window == window; });
  if (uiTooltipRwdItem == window) uiTooltipRwdItem = nullptr;
}

// Former parents forget the window too, or they could make it current after it has closed.
void KeUIManager::Unlink(Handle<KeUIWindow> window) const {
  for (const Handle<KeUIWindow> other : Registered()) other->next.Remove(window);
  if (uiBattleMain) uiBattleMain->next.Remove(window);
}

void KeUIManager::SetCurrentWindow(Handle<KeUIWindow> window, bool isNotice) {
  if (!window) {
    (isNotice ? currentWindowInNotice : currentWindow) = nullptr;
    if (!isNotice) UpdateHeadFooter();
    return;
  }
  if (window->OpenType == EUIOpenType::Header) {
    window->SetVisibility(true);
    UpdateHeadFooter();
    return CheckContentsOpen(window);
  }

  Handle<KeUIWindow>& current = window->OpenType == EUIOpenType::Notice ? currentWindowInNotice : currentWindow;
  const bool changed = std::exchange(current, window) != window;
  window->SetVisibility(true);
  window->GetNode()->SetAsLastSibling();
  if (changed) RunGuarded(ClassOf(*window), [&] { window->Activate(); });
  UpdateWindowsVisibility();
  UpdateHeadFooter();
  UpdateBgm();
  CheckContentsOpen(window);
  KeUIFeatures::OpenTutorial(window);
}

void KeUIManager::CheckContentsOpen(Handle<KeUIWindow> window) const {
  if (!KeTableManager::Instance().IsLoaded()) return;
  KeUIFeatures::CheckContentsOpen(window->GetNode());
  for (const Handle<KeUIWindow> bar : {headerMenu, footerMenu}) {
    if (bar && bar->IsActive()) KeUIFeatures::CheckContentsOpen(bar->GetNode());
  }
}

void KeUIManager::ProcessBackNavigation() {
  if (KeConsoleManager::Instance().HasToExit()) return KeConsoleManager::Instance().Close();
  // The key acts on its release. A press released within its frame is judged as a held one is.
  const bool isHeldUp = Input::WasKeyPressed(Key::Escape) ? wasHeldUp : isBackHeldUp;
  isBackHeldUp = false;
  if (isHeldUp) return;
  // A notice sits above the tutorial's overlay, so the key is its to answer even then.
  if (TakesBackKey(currentWindowInNotice) || KeUIFeatures::IsTutorialPlaying() || TakesBackKey(currentWindow)) return;
  KeUIFeatures::NavigateBackWithoutWindow();
}

bool KeUIManager::IsFrontNoticeOverWait() const { return IsAbove(currentWindowInNotice, uiWait); }

Handle<Node> KeUIManager::GetUIRoot(EUIOpenType layer) const {
  using enum EUIOpenType;
  switch (layer) {
    case Header: return ChildOf(mainCanvas, "HeaderFooter");
    case Body: return ChildOf(mainCanvas, "Body");
    case PopUp: return ChildOf(mainCanvas, "PopUp");
    case Tutorial: return ChildOf(mainCanvas, "Tutorial");
    case Notice: return ChildOf(mainCanvas, "Notice");
    case GachaBody: return ChildOf(gachaCanvas, "Body");
    case GachaPopup: return ChildOf(gachaCanvas, "PopUp");
    case GachaNotice: return ChildOf(gachaCanvas, "Notice");
    case BattleLayer1:
    case BattleLayer2:
    case BattleLayer3: return ChildOf(GetUIBattleCanvas(static_cast<int>(layer)), "Body");
  }
  KeDebug::LogWarning(Format("Undefined EUIOpenType={0}", layer));
  return nullptr;
}

Handle<Node> KeUIManager::UIRootGacha() const { return gachaCanvas ? gachaCanvas->GetNode() : nullptr; }

Handle<Canvas> KeUIManager::GetUIBattleCanvas(int nodeLayer) const {
  return battleCanvases.Find([&](Handle<Canvas> canvas) { return canvas && canvas->GetNode()->Layer() == nodeLayer; });
}

Handle<Camera> KeUIManager::GetBattleCamera(int nodeLayer) const {
  const Handle<Canvas> canvas = GetUIBattleCanvas(nodeLayer);
  return canvas ? canvas->GetCamera() : nullptr;
}

void KeUIManager::VisibleGachaUIRoot(bool visible) {
  gachaCamera->SetActive(visible);
  gachaCanvas->SetActive(visible);
  mainCamera->SetActive(!visible);
  mainCanvas->SetActive(!visible);
  // The waiting overlay goes with the canvas that shows, or a request sent from the pull's own windows would leave
  // them open to every tap.
  if (uiWait) uiWait->SetParent(WaitRoot());
}

Handle<Node> KeUIManager::WaitRoot() const {
  const Handle<Node> gacha = UIRootGacha();
  return GetUIRoot(gacha && gacha->IsActive() ? EUIOpenType::GachaNotice : EUIOpenType::Notice);
}

void KeUIManager::OpenMainMenu() {
  if (!headerMenu) headerMenu = Open("Common/Com_Header", EUIOpenType::Header);
  if (!footerMenu) footerMenu = Open("Common/Com_Footer", EUIOpenType::Header);
  if (!chatView) chatView = Open(KeDefine::UI_CHATONLY_FOOTER, EUIOpenType::Header);
}

void KeUIManager::HideFooterTabsWhileOpen(Handle<KeUIWindow> window) {
  window->OnOpenAsObservable().Subscribe(this, [this, window] { SetFooterTabsHiddenBy(window, true); });
  window->OnCloseAsObservable().Subscribe(this, [this, window] { SetFooterTabsHiddenBy(window, false); });
}

// Counted by window, so that a battle opening before its waiting room closes keeps them hidden.
void KeUIManager::SetFooterTabsHiddenBy(Handle<KeUIWindow> window, bool hides) {
  std::erase_if(footerTabHiders, [&](Handle<KeUIWindow> each) { return !each || each == window; });
  if (hides) footerTabHiders.push_back(window);
  footerTabsShown.Set(footerTabHiders.empty());
}

void KeUIManager::SetBagTab(Handle<Node> icon, std::function<void()> onLoot) {
  bagTab = icon;
  onLootAtBag = std::move(onLoot);
}

void KeUIManager::LootReachedBag() const {
  if (bagTab && onLootAtBag) onLootAtBag();
}

Task<> KeUIManager::CreateMainBattleAsync() { return CreateBattleMainAsync(KeDefine::BATTLE_MAIN_UI_PATH); }
Task<> KeUIManager::CreateTestBedBattleAsync() { return CreateBattleMainAsync(KeDefine::TEST_BED_BATTLE_UI_PATH); }

Task<> KeUIManager::CreateBattleMainAsync(std::string path) {
  if (uiBattleMain) co_return;
  const Handle<Node> node = co_await KeAssetManager::Instance().GetInstantAssetAsync(
      EAssetType::UI, path, ChildOf(battleCanvases[0], "Body"));
  if (node) uiBattleMain = node->Get<KeUIWindow>(Key());
}

void KeUIManager::PrepareUIWait() {
  if (uiWait) uiWait->Destroy();
  uiWait = KeAssetManager::Instance().GetAsset(EAssetType::UI, KeDefine::SERVER_WAIT, WaitRoot());
}

Handle<KeUIWindow> KeUIManager::OpenItemTooltip(Handle<Node> target) {
  const bool onGacha = target && target->Layer() == kGachaNodeLayer;
  uiTooltipRwdItem =
      OpenNotice(KeDefine::UI_TOOLTIP_RWD_ITEM, onGacha ? EUIOpenType::GachaNotice : EUIOpenType::Notice);
  if (onGacha && uiTooltipRwdItem) KeTransformUtils::SetLayerRecursively(uiTooltipRwdItem->GetNode(), kGachaNodeLayer);
  return uiTooltipRwdItem;
}

}  // namespace kest
