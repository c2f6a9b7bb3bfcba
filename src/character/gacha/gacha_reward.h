#pragma once

#include <functional>

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Animator;
class Button;
class KeUISGachaBtnPick;
class KeUISGachaGemEffect;
class Text;

// What a pull brought, on the gacha canvas ("Gacha/PopUp_Gacha_Rwd_1" for one reward, "Gacha/PopUP_Gacha_Rwd_10"
// for more). Equipment and character pieces come as gems to open; a piece that completes a character not owned yet
// makes it and presents it before the window goes on. It ends with the mileage gained and a pick again.
class KeUIGachaReward : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetReward(List<Ref<RwdItemProto>> rewards, List<Ref<RwdItemProto>> bonus, List<Ref<RwdItemProto>> mileage);
  void SetMileage(int before, int after);
  // The pull that the results offer to repeat; none for a pull that cannot be.
  void SetPickAgain(Ref<KeGachaPickData> pick) { pickAgain = std::move(pick); }
  // What redraws the gacha that the pull came from: at the close, and for the pick again.
  void SetRedrawGacha(std::function<void()> redraw) { redrawGacha = std::move(redraw); }
  bool IsAllowedBackNavigation() const override;

  void OnBtnAutoOpenGem();
  void OnBtnShortcut();
  void OnBtnClose();
  void OnBtnMileageReward();

  int PendingGems() const { return gachaGemList.Count(); }
  bool IsLocked() const;

  // Set when a character's presentation closes, so that the window waiting behind it goes on.
  static inline bool isReturned = false;

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void Update() override;
  void InitUI();
  void FillSlot(const Ref<RwdItemProto>& rwd, Handle<Node> slot);
  void CreateRewardItem(const Ref<RwdItemProto>& rwd, Handle<Node> slot);
  void SetMileageSlot();
  bool GetIsSummonableChar(const Ref<RwdItemProto>& rwd) const;
  void OnGemClicked(Handle<KeUISGachaGemEffect> gem);
  void OnGemOpened(Handle<KeUISGachaGemEffect> gem);
  void Lock(bool locked);
  void ShowMileage();
  bool PreparePickAgain();
  void OnClosed();
  Task<> ShowGem(int run);
  Task<> OpenAllGems(int run);
  Task<> PlayFinalGetEffect(int run, float delay);
  Task<> SummonCharSubAsync(int run, int charId, Ref<RwdItemProto> piece, Handle<Node> slot);

  List<Handle<Node>> m_trItemRoot;
  List<Handle<Node>> m_trItemBonusRoot;
  Handle<Node> m_trItemMileageRoot;
  Handle<Node> goBonus;
  Handle<Node> goMileage;
  Handle<Node> goContent;
  Handle<Node> goTitle;
  Handle<Node> goEffect;
  Handle<Node> goCloseDesc;
  Handle<Node> goScreenLock;
  Handle<Node> goBG;
  Handle<Node> goShortCut;
  Handle<Text> txtMileageGet;
  Handle<Text> txtMilegeBefore;
  Handle<Text> txtMileageAfter;
  Handle<Button> btnOpenAllGems;
  Handle<KeUISGachaBtnPick> btnPickAgain;
  List<Ref<RwdItemProto>> rewardList;
  List<Ref<RwdItemProto>> rewardBonus;
  List<Ref<RwdItemProto>> rewardMileage;
  Ref<KeGachaPickData> pickAgain;
  std::function<void()> redrawGacha;
  Handle<Animator> animFinalGet;
  List<Handle<KeUISGachaGemEffect>> gachaGemList;
  int mileageBefore = 0;
  int mileageAfter = 0;
  bool isAutoOpen = false;
  List<int> summonCharIDList;
  static constexpr int sortingOrder = 103;
  bool m_bExistCharPiece = false;
  bool picksAgain = false;
  // Each use of the window counts, so that a step still waiting from an earlier one stops.
  int runCount = 0;
};

}  // namespace kest
