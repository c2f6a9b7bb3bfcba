#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/catalogue/kinds.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class GridView;

// What a gacha, or an event roulette, can give ("Gacha/PopUp_Gacha_RwdPreview"), with a button to its published
// rates.
class KeUIGachaRewardInfo : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // The random pools come first, then the fixed lists, duplicates and all.
  void InitRwd(Ref<KeTableRwdGrpData> reward, kest::GachaType gachaType, int gachaId);
  void InitRouletteRwd(const List<Ref<KeTableRwdRouletteData>>& rwdList);
  void OnBtnRewardRatio();

  bool IsRoulette = false;
  kest::GachaType GachaType{};
  int GachaId = 0;

 private:
  void AddElements(const List<int>& ids);
  void SetGrid();
  Handle<Node> OnGetItemByRowColumn(int itemIndex);

  Handle<Node> m_goDesc;
  Handle<Node> m_goPercentBtn;
  Handle<GridView> gridView;
  List<Ref<KeTableRwdElementData>> rwdDataList;
  bool bInit = false;
};

}  // namespace kest
