#pragma once

#include "engine/async/disposable.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "protocol/fwd.h"
#include "tables/catalogue/kinds.h"
#include "ui/window/window.h"

namespace kest {

class KeUISGachaCellAd;
class KeUISGachaCellEquip;
class KeUISGachaCellEvent;
class KeUISGachaCellOnce;
class KeUISGachaCellRegular;
class KeUISGachaItem;
enum class ESwipeDirection;

// The summoning window ("Gacha/Gacha_Main"): one gacha at a time, its banner behind the cell of its kind. The
// one-time, advert, event, regular and equipment gachas follow each other by swipes, arrows or the marks below.
class KeUIGachaMain : public KeUIMain {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISGachaBtnPick;
  friend class KeUISGachaCell;
  friend class KeUISGachaItem;
  static LookupKey<KeUIGachaMain> PartKey() { return {}; }

 public:
  struct GachaInfo {
    GachaType type{};
    int id = 0;
    bool operator==(const GachaInfo&) const = default;
  };

  // The preselection of the state; one that is not listed falls back to the first gacha.
  Handle<KeUIGachaMain> Init(GachaType gachaType, int gachaID);
  void Refresh() override;
  Routine SelectGacha(GachaType type, int id, ESwipeDirection direction);
  bool GetIsEnableSwipeGacha(int fingerCount) const;
  void SwipeGacha(ESwipeDirection direction);
  void OnClickLeftArrow();
  void OnClickRightArrow();
  void OnBtnClose();
  Handle<KeUISGachaItem> GetCurrentGachaItem() const;

  const List<GachaInfo>& GachaInfos() const { return gachaInfoList; }
  GachaInfo Selected() const { return {selectedGachaType, selectedGachaID}; }
  // Once a banner has faded in; the tutorial waits for it.
  bool loadComplete = false;

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void OnEnable() override;

 private:
  Task<> GachaListAsync();
  void SetGachaInfoList(bool keepShown = false);
  void InitSelectedGachaInfo(GachaType type, int id);
  void UpdateGacha();
  void UpdateGachaInfo(GachaType type, int id, Handle<KeUISGachaItem> banner);
  void UpdateNavigator();
  void SetupSwipe();
  void RemoveSwipeHandlers();
  void ClearBanners();

  Handle<Node> goScreenLock;
  Handle<Node> goGachaCell;
  Handle<Node> goBtnBack;
  Handle<Node> goNavigator;
  Handle<Node> goSelector;
  Handle<Node> goLeftArrow;
  Handle<Node> goRightArrow;
  Handle<Node> trSelectorRoot;
  Handle<Node> m_trCharRoot;
  Handle<KeUISGachaCellAd> m_GachaCellAd;
  Handle<KeUISGachaCellEvent> m_GachaCellEvent;
  Handle<KeUISGachaCellRegular> m_GachaCellRegular;
  Handle<KeUISGachaCellOnce> m_GachaCellOnce;
  Handle<KeUISGachaCellEquip> m_GachaCellEquip;
  bool bNeedRefresh = false;
  GachaType selectedGachaType{};
  int selectedGachaID = -1;
  List<GachaInfo> gachaInfoList;
  CompositeDisposable swipeHandlers;
  Handle<Node> goCurrentGacha;
  // The latest selection; an earlier one still fading stops there.
  int selectionCount = 0;
};

}  // namespace kest
