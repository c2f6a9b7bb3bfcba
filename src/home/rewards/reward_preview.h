#pragma once

#include <string_view>

#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class GridView;
class Text;

// Everything that a reward group can give (KeDefine::UI_REWARD_PREVIEW).
class KeUIRewardPreview : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // The counts shown are the highest possible.
  void InitRwd(Ref<KeTableRwdGrpData> reward, bool showCount);
  void SetDescText(std::string_view desc);

 private:
  void AddElements(const List<int>& ids);

  Handle<Text> m_txDesc;
  Handle<GridView> m_RwdGrid;
  List<Ref<KeTableRwdElementData>> rwdElementDatas;
};

// A row of a list of drop chances.
class KeUIPreRwdCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Common/Com_Cell_PreRwd";

  // `prob` is in percent.
  void SetItemCell(int rwdElementId, float prob);

 private:
  Handle<Node> imgIcon;
  Handle<Text> txtName;
  Handle<Text> txtProb;
  float iconSize = 70;
};

}  // namespace kest
