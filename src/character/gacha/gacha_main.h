#pragma once

#include "engine/base/list.h"
#include "protocol/fwd.h"
#include "tables/catalogue/kinds.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUISCost;
class Text;

// The summoning window ("Gacha/Gacha_Main"): one regular gacha at a time, with its single and multi pulls.
class KeUIGachaMain : public KeUIMain {
  KEST_COMPONENT;

 public:
  struct GachaInfo {
    GachaType type{};
    int id = 0;
    bool operator==(const GachaInfo&) const = default;
  };

  // The preselection of the state; an unknown one falls back to the first gacha listed.
  Handle<KeUIGachaMain> Init(GachaType gachaType, int gachaID);
  void OnBtnClose();
  void OnBtnPickOne();
  void OnBtnPickTen();
  void OnBtnPickTicket();
  void OnBtnRewardPreview();
  void OnClickLeftArrow();
  void OnClickRightArrow();

  const List<GachaInfo>& GachaInfos() const { return gachaInfoList; }

 protected:
  void OnSetupView() override;

 private:
  void SetGachaInfoList();
  void SelectPreselection();
  void ShowSelected();
  void Step(int delta);
  void Confirm(GachaPickType pickType, CostType costType, int cost, int costItem);
  Task<> PickAsync(GachaPickType pickType);

  Handle<Node> goGachaCell;
  Handle<Node> goScreenLock;
  Handle<Text> m_txtName;
  Handle<Text> m_txtDesc;
  Handle<KeUISCost> m_CostOne;
  Handle<KeUISCost> m_CostTen;
  Handle<KeUISCost> m_CostTicket;
  Handle<Image> m_imgIcon;
  GachaType selectedGachaType{};
  int selectedGachaID = -1;
  List<GachaInfo> gachaInfoList;
};

}  // namespace kest
