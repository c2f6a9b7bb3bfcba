#pragma once

#include <cstdint>
#include <functional>

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "protocol/fwd.h"
#include "tables/catalogue/kinds.h"
#include "tables/fwd.h"

namespace kest {

class Button;
class Image;
class KeUserDataChangeset;
class Text;
struct KeGachaPickData;
struct KeUIWindowContext;

// One pick of a gacha: which pick it offers after the ticket rules, its title and price, the confirmation, the VIP
// and balance checks, and the pull itself, whose rewards go on to the cut-scene.
class KeUISGachaBtnPick : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using GachaData = KeGachaPickData;

  // From a remembered pick, with today's row and record.
  void Init(const GachaData& data);
  void Init(GachaPickType pickType, Ref<GachaEventDataProto> data, Ref<GachaEventProto> userData);
  void Init(GachaPickType pickType, Ref<KeTableGachaRegularData> data, Ref<GachaRegularProto> userData);
  void Init(GachaPickType pickType, Ref<KeTableGachaOnceData> data, Ref<GachaOnceProto> userData);
  void Init(GachaPickType pickType, Ref<KeTableGachaEquipData> data);

  // What redraws the gacha that this pick belongs to, when its sale opens again and once its pull's results close.
  // Without it, the button's own window: the results set the gacha's on their pick again.
  void SetRedrawGacha(std::function<void()> redraw) { redrawGacha = std::move(redraw); }

  // 0 once the sale's cool time is over.
  static int GetOwnBuyCount(std::int64_t lastBuyAt, int buyCoolTime, int ownBuyCount);
  // Of the button itself, shown or not.
  bool IsInteractable() const;
  const GachaData& Data() const;

  void OnClickBtnPick();

 protected:
  void OnEnable() override;

 private:
  void SetBtnPick();
  void SetBtnTicketPick();
  void SetBtnSinglePick();
  void SetBtnMultiPick();
  void SetBtnSalePick();
  void SetBtnTicketMultiPick();
  void SetPrice(bool ticket);
  void SetCompleted(bool completed);
  Routine UpdateRefreshTime();
  void OnConfirmPick();
  Task<> GachaStartAsync(GachaData pick);
  std::function<void()> RedrawGacha() const;

  Handle<Button> btnPick;
  Handle<Text> txtRefreshTime;
  Handle<Text> txtNoti;
  Handle<Text> txtTitle;
  Handle<Image> imgCostType;
  Handle<Text> txtCostValue;
  Handle<Text> txtPayType;
  Handle<Node> goBonus;
  Handle<Node> goComplete;
  Ref<GachaData> gachaData;
  std::function<void()> redrawGacha;
};

// Hands a pull's rewards, already applied as `applied`, to the cut-scene on the gacha canvas. Without the cut-scene
// they are shown as any other gain, over the window that asked. `shown` runs once the rewards are on the screen. The
// results run `redrawGacha` as they close, and offer `pickAgain`, when given, to repeat.
void StartGachaPresentation(const KeUIWindowContext& context, Ref<KeUserDataChangeset> applied,
                            const List<Ref<ItemChangeBaseProto>>& main, const List<Ref<ItemChangeBaseProto>>& bonus,
                            const List<Ref<ItemChangeBaseProto>>& mileage, int mileageBefore, int mileageAfter,
                            std::function<void()> redrawGacha, std::function<void()> shown,
                            Ref<KeGachaPickData> pickAgain = nullptr);

}  // namespace kest
