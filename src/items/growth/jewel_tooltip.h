// A held jewel's tooltip, and breaking jewels down into rune medals.
#pragma once

#include <cstdint>

#include "data/fwd.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeControlCount;
class KeUISIconItemJewel;
class Text;

// SetTooltip sets the jewel and its table row together, and the buttons work from that pair until
// the next call.
class KeUITooltip_ItemJewel : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetTooltip(Ref<KeJewelItemData> Jewel);
  void OnBtnJewelCompose();
  void OnBtnJewelDecompose();

 private:
  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Text> m_txStatus;
  Handle<Node> m_trIconPos;
  Ref<KeJewelItemData> m_Jewel;
  Ref<KeTableItemJewelData> m_TableItemJewel;
  // Created at run time under m_trIconPos, so it is not among the registered fields; SetTooltip
  // gives it back before making another.
  Handle<KeUISIconItemJewel> m_ItemJewel;
};

class KeUITooltip_ItemJewelDecompose : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUITooltip_ItemJewelDecompose> Init(Ref<KeTableItemJewelData> tableItemJewel, Ref<KeJewelItemData> Jewel);
  // Takes a signed step to add to the count, not the new count itself.
  void CheckCount(int count);
  void OnBtnJewelDeCompose();
  int DecomposeCount() const { return m_iDecomposeCount; }

 protected:
  void OnSetupView() override;

 private:
  void SetBeforeJewelIcon();
  void UpdateCompose();
  void SetBeforeJewelCount();
  void SetAfterRuneCount();
  Task<> JewelDecomposeAsync(int jewelId, int count);

  Handle<KeUISIconItemJewel> m_BeforeJewelIcon;
  Handle<Text> m_txBeforeJewelLv;
  Handle<Text> m_txReqGold;
  Handle<Text> m_txDecomposeCount;
  Handle<Text> m_txBeforeJewelCount;
  Handle<Text> m_txAfterRuneCount;
  Handle<Button> m_btnDecompose;
  Handle<KeControlCount> scCountControl;
  Ref<KeJewelItemData> m_Jewel;
  // Null until Init. OnSetupView tests it, and the private methods below it rely on that test.
  Ref<KeTableItemJewelData> m_tableItemJewel;
  // CheckCount keeps this between zero and the number held at that moment.
  int m_iDecomposeCount = 0;
  // Derived from the count by UpdateCompose; never set it separately, or the price shown and the
  // price tested would part.
  std::int64_t m_iReqDecomposeGold = 0;
};

}  // namespace kest
