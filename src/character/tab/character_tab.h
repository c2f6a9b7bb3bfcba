#pragma once

#include <functional>
#include <string>

#include "data/fwd.h"
#include "engine/async/disposable.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/nullable_string.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KePageControl;
class KeUISCharacter;
class KeUIWindowContext;
struct KeCharacterCollectionItemData;
enum class ESwipeDirection;

// What the tab shows as it opens: the character alone, or her training or awakening over her.
enum class ECharacterPage { Main, Training, Awaken };

// One of the player's own characters at a time (KeDefine::UI_CHARACTER_MAIN): the daughter, then the characters of
// the paging list, round by swiping. Its opener calls Init; the drawing waits for the setup.
class KeUICharacter : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Without a list, the book's owned characters in its order.
  Handle<KeUICharacter> Init(Ref<KeCharData> charInfo, int avatar, List<Ref<KeCharacterCollectionItemData>> list);
  // No paging: the character given and the daughter only. `callback` runs once when the tab closes.
  Handle<KeUICharacter> InitSingleMode(Ref<KeCharData> charInfo, int avatar, std::function<void()> callback);
  // For this opening alone, given after Init, or alone to open it again on the character it showed.
  void SetStartPage(ECharacterPage page) { startPage = page; }

  void Refresh() override;
  // The shown character again, after a change of hers; she cheers if her battle point rose.
  void RefreshEquip();
  void PreviewJob(int iJobType);
  const List<Ref<KeEquipItemData>>& GetCharEquip() const;

  Ref<KeCharData> SelectCharInfo() const;
  Ref<KeTableCharacterData> TableCharacter() const;
  bool IsSingleMode() const { return bSingleMode; }

  void OnBtnTraining();
  void OnBtnAwaken();
  void OnBtnCharSubSkillInfo();
  void OnBtnCharMainSkillInfo();
  void OnBtnAvatar();
  // The growth windows; each waits for its own window to be built.
  void OnBtnGrowth();
  void OnBtnJobChange();
  void OnBtnEducation();
  void OnBtnCharStatTree();
  void OnBtnAttrEnchant();
  void HideAttrTooltip();
  void OnBtnCharMain();
  void OnBtnCollection();
  void OnBtnPopupState();
  void OnBtnItemEqu(std::string slotName);
  void OnBtnAllEquip();
  void OnBtnAllUnEquip();
  void OnBtnAllEnchant();
  void OnBtnAttr(std::string anchorPath);
  void OnBtnJobTooltip(std::string anchorPath);
  void OnBtnRemoveUI();
  void OnBtnShowUI();
  void OnBtnClose() { Close(); }

  Handle<Node> m_goCharMainCmd;
  Handle<Node> m_goCharSubCmd;

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void OnActivateWindow() override;

 private:
  void SetupSwipe();
  void RemoveSwipe();
  bool CanSwipe(int fingers) const;
  void OnSwipe(ESwipeDirection direction, int fingers);
  int IndexOfShown() const;
  Ref<KeCharData> GetNextCharacter() const;
  Ref<KeCharData> GetPreviousCharacter() const;
  void UpdatePage();
  void SetUIVisible(bool visible);
  bool IsMainShown() const;
  Task<> AutoEquipAsync(int charId, List<NullableString> idxList);
  Task<> AutoUnequipAsync(int charId);
  Task<> AutoEnchantAsync(int charId);
  void RefreshEquip(const KeUIWindowContext& context, Ref<CharProto> charInfo, Ref<CharParamProto> prevCharParams,
                    const List<Ref<EquipProto>>& equip, const List<Ref<EquipProto>>& unEquip);

  Handle<KeUISCharacter> UIChar;
  Handle<Node> m_goUIRemoveBtn;
  Handle<Node> m_goUIShowBtn;
  List<Handle<Node>> m_goUIVisible;
  Handle<KePageControl> pages;
  List<Ref<KeEquipItemData>> m_ListEquipExchange;
  int avatarId = 0;
  bool bIsUIHide = false;
  ECharacterPage startPage = ECharacterPage::Main;
  bool bSingleMode = false;
  bool changedWhileHidden = false;
  std::function<void()> uaCallback;
  CompositeDisposable swipeHandlers;
  List<Ref<KeCharacterCollectionItemData>> characterList;
};

}  // namespace kest
