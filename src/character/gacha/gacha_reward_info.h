#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/catalogue/kinds.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class GridView;

// What a gacha, or an event roulette, can give ("Gacha/PopUp_Gacha_RwdPreview"); its Rates button shows each
// reward's chance under it, as the tables give them.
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
  // `chance` is that of each element, from 0 to 1.
  void AddElements(const List<int>& ids, double chance);
  void AddPool(int poolId, double chance);
  void SetGrid();
  Handle<Node> OnGetItemByRowColumn(int itemIndex);

  Handle<Node> m_goDesc;
  Handle<Node> m_goPercentBtn;
  Handle<GridView> gridView;
  List<Ref<KeTableRwdElementData>> rwdDataList;
  List<double> rwdChances;
  bool bInit = false;
  bool showRates = false;
};

}  // namespace kest
