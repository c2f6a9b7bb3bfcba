/*
 * Draws one gacha pick button, runs its purchase and hands the rewards to the presentation. The
 * Init overloads turn four kinds of gacha into one GachaData, and SetBtnPick and the methods under
 * it draw from that alone. A click leads through the alert and the checks in OnConfirmPick to
 * GachaStartAsync, which sends the request, applies the changes and then calls
 * StartGachaPresentation. For a sale, a routine counts down the cool time and asks for a redraw at
 * its end. Inside the class Data() is the button's own pick, so the user's data is reached as
 * kest::Data().
 */
#include "character/gacha/gacha_btn_pick.h"

#include "character/gacha/gacha_effect.h"
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/stackable_data.h"
#include "data/shop/gacha_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/base/saturating.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/shop_event/gacha.h"
#include "shared_rules/gacha_offer.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"
#include "ui/window/window.h"
#include "ui/window/window_context.h"

namespace kest {
namespace {

constexpr int kTextPickTitle = 2000730;
constexpr int kTextSaleTitle = 2000729;
constexpr int kTextPaidOnly = 2001702;
constexpr int kTextBonusCount = 9540001;
constexpr int kTextSaleNotice = 2000727;
constexpr int kTextConfirmPick = 2002213;
constexpr int kTextVipTooLow = 2000725;
constexpr int kTextUntilSaleAgain = 2004537;

// An id of 0 or below means that the offer names no material, and counts as owning none.
int OwnMaterial(int id) { return id > 0 ? Data().Material->GetCount(id) : 0; }

bool IsSingle(GachaPickType pick) { return pick == GachaPickType::TicketPick || pick == GachaPickType::SinglePick; }
bool IsMulti(GachaPickType pick) { return pick == GachaPickType::MultiPick || pick == GachaPickType::TicketMultiPick; }

// Tickets replace the price whenever the player holds enough of them.
GachaPickType EffectivePick(GachaPickType asked, int ticket, int singleTickets, int multiTickets, bool multiTicket) {
  // What was asked decides only between single and multi; ticket or price is settled anew from the
  // current stock. So a TicketPick asked for again after the last ticket is gone becomes a
  // SinglePick.
  if (IsSingle(asked)) {
    return ticket >= 1 && OwnMaterial(ticket) >= singleTickets ? GachaPickType::TicketPick : GachaPickType::SinglePick;
  }
  if (IsMulti(asked)) {
    // If a multi pull takes 10 tickets, holding 9 keeps the normal price and holding 10 switches
    // to tickets. Callers without a ticket price for multi pulls pass multiTicket as false.
    return multiTicket && ticket >= 1 && OwnMaterial(ticket) >= multiTickets ? GachaPickType::TicketMultiPick
                                                                             : GachaPickType::MultiPick;
  }
  // A sale and any other pick have no ticket form and stay as asked.
  return asked;
}

// The pull that the pick makes and its price, from the gacha's offer; a sale counts what `record` bought within its
// cool time.
template <class Record>
void SetPull(KeGachaPickData& pick, GachaPickType asked, const GachaOffer& offer, const Record* record) {
  // A single pull is offered for exactly one ticket here, which matches the cost of 1 set for
  // TicketPick below. The switch runs on the resolved pick, not on the asked one.
  pick.pickType = EffectivePick(asked, offer.ticket, 1, offer.multiTickets, true);
  switch (pick.pickType) {
    case GachaPickType::TicketPick:
      pick.pickCount = 1, pick.costType = CostType::Material, pick.costItem = offer.ticket, pick.cost = 1;
      break;
    case GachaPickType::SinglePick:
      pick.pickCount = 1, pick.costType = offer.single.type, pick.costItem = offer.single.item;
      pick.cost = offer.single.value;
      break;
    case GachaPickType::MultiPick:
      pick.pickCount = offer.multiCount, pick.costType = offer.multi.type, pick.costItem = offer.multi.item;
      pick.cost = offer.multi.value, pick.buyBonusCount = offer.multiBonus;
      break;
    case GachaPickType::SalePick: {
      const GachaSale& sale = offer.sale;
      pick.pickCount = 1, pick.costType = sale.price.type, pick.cost = sale.price.value;
      pick.buyBonusVIPLv = sale.bonusVipLv, pick.buyBonusCount = sale.bonusCount;
      pick.buyMax = sale.buyMax, pick.buyCoolTime = sale.coolTime;
      // Without a record there are no purchases to count, and the pick keeps its initial count and
      // time.
      if (!record) break;
      // The stored count may belong to a cool time that is already over, so it is filtered before
      // use. The raw purchase time is kept beside it for the countdown.
      pick.ownBuyCount =
          KeUISGachaBtnPick::GetOwnBuyCount(record->last_sale_buy_at, sale.coolTime, record->sale_buy_cnt);
      pick.ownLastBuyAt = record->last_sale_buy_at;
      break;
    }
    case GachaPickType::TicketMultiPick:
      // A multi pull by tickets has its own pull count and leaves the bonus count unset, unlike
      // the one paid by price.
      pick.pickCount = offer.multiTicketCount, pick.costType = CostType::Material, pick.costItem = offer.ticket;
      pick.cost = offer.multiTickets;
      break;
    default: break;
  }
}

DateTime RefreshAt(std::int64_t lastBuyAt, int coolTime) {
  // The saturating sum keeps a very large time or cool time from overflowing and wrapping round to
  // a moment in the past.
  return KeTime::ConvertToLocalTime(KeTime::ConvertToDateTime(SaturatingAdd(lastBuyAt, std::int64_t{coolTime})));
}

List<Ref<RwdItemProto>> Expanded(const List<Ref<ItemChangeBaseProto>>& changes) {
  return KeUserDataChangeset::New(changes)->GenerateRwdItemsForceExpand();
}

// Joins several lists of one answer into a single changeset and applies it once. The pointers are
// followed during the call, so none may be null and the lists must outlive it.
Ref<KeUserDataChangeset> ApplyAll(std::initializer_list<const List<Ref<ItemChangeBaseProto>>*> lists) {
  const auto changes = KeUserDataChangeset::New();
  for (const auto* list : lists) changes->Add(*list);
  return changes->Apply();
}

}  // namespace

KEST_REGISTER(KeUISGachaBtnPick, KeAssetUI) {
  KEST_FIELDS(btnPick, txtRefreshTime, txtNoti, txtTitle, imgCostType, txtCostValue, txtPayType, goBonus, goComplete);
  KEST_HANDLERS(OnClickBtnPick);
}

void StartGachaPresentation(const KeUIWindowContext& context, Ref<KeUserDataChangeset> applied,
                            const List<Ref<ItemChangeBaseProto>>& main, const List<Ref<ItemChangeBaseProto>>& bonus,
                            const List<Ref<ItemChangeBaseProto>>& mileage, int mileageBefore, int mileageAfter,
                            std::function<void()> redrawGacha, std::function<void()> shown,
                            Ref<KeGachaPickData> pickAgain) {
  // The rewards have been applied before this point; from here on they are only displayed.
  const Handle<Node> root = KeUIManager::Instance().UIRootGacha();
  const auto effect = root ? root->Get<KeUIGachaEffect>() : nullptr;
  if (!effect) {
    // What the pull gave is hers already: it is shown, if not as a cut-scene.
    KeDebug::LogWarning("The pull's cut-scene is missing: its rewards are shown as plain gains", "Gacha");
    KeUIGetReward::ShowGains(std::move(applied), context);
    // The callback has to run on this path too, since no cut-scene will call it later; otherwise
    // the answer would stay marked as not shown.
    if (shown) shown();
    return;
  }
  // The cut-scene gets main, bonus and mileage rewards apart from each other, so they are expanded
  // again from the lists rather than taken from the merged changeset.
  effect->SetReward(Expanded(main), Expanded(bonus), Expanded(mileage), mileageBefore, mileageAfter,
                    std::move(redrawGacha), std::move(shown), std::move(pickAgain));
}

const KeUISGachaBtnPick::GachaData& KeUISGachaBtnPick::Data() const {
  // Before the first Init there is no pick, and an empty shared one stands in, so that methods
  // such as OnEnable can read it without a null check.
  static const GachaData kNone;
  return gachaData ? *gachaData : kNone;
}

// A callback set on the button wins over the refresh of the window around it. With neither the
// result is empty, so it must be tested before it is called.
std::function<void()> KeUISGachaBtnPick::RedrawGacha() const {
  if (redrawGacha) return redrawGacha;
  const auto window = GetNode()->GetInParents<KeUIWindow>();
  return window ? window->RefreshAction() : nullptr;
}

bool KeUISGachaBtnPick::IsInteractable() const { return btnPick && btnPick->IsInteractable(); }

void KeUISGachaBtnPick::Init(const GachaData& data) {
  const KeGachaData& gacha = *kest::Data().Gacha;
  switch (data.gachaType) {
    case GachaType::GachaRegular:
      return Init(data.pickType, gacha.GetGachaRegularData(data.id), gacha.GetUserGachaRegularData(data.id));
    case GachaType::GachaEvent:
      return Init(data.pickType, gacha.GetGachaEventData(data.id), gacha.GetUserGachaEventData(data.id));
    case GachaType::GachaOnce:
      // The overload for one-time gachas ignores the asked pick and sets its own, so Unknown is
      // passed.
      return Init(GachaPickType::Unknown, gacha.GetGachaOnceData(data.id), gacha.GetUserGachaOnceData(data.id));
    // Equipment gachas have no user record to look up, so neither sales nor purchase limits apply
    // to them.
    case GachaType::GachaEquip: return Init(data.pickType, gacha.GetGachaEquipData(data.id));
    default: return;
  }
}

void KeUISGachaBtnPick::Init(GachaPickType pickType, Ref<KeTableGachaRegularData> data,
                             Ref<GachaRegularProto> userData) {
  gachaData = Share(GachaData{.gachaType = GachaType::GachaRegular});
  // Both the row and the user's record are required here, while the event overload also accepts a
  // missing record. Without them no pull is filled in, but the button is still redrawn below so
  // that nothing of the previous pick remains.
  if (data && userData) {
    auto& pick = *gachaData;
    pick.id = data->Id;
    pick.name = data->Name;
    pick.openVipLv = data->OpenVipLv;
    SetPull(pick, pickType, OfferOf(*data), userData.Get());
  }
  SetBtnPick();
}

void KeUISGachaBtnPick::Init(GachaPickType pickType, Ref<GachaEventDataProto> data, Ref<GachaEventProto> userData) {
  gachaData = Share(GachaData{.gachaType = GachaType::GachaEvent});
  if (data) {
    auto& pick = *gachaData;
    pick.id = data->meta_id;
    pick.name = data->name;
    pick.mileage = data->mileage;
    // A user without a record for this event starts at 0 mileage; SetPull receives a null record
    // in that case and skips the purchase count.
    pick.ownMileage = userData ? userData->mileage : 0;
    SetPull(pick, pickType, OfferOf(*data), userData.Get());
  }
  SetBtnPick();
}

// A one-time gacha has its multi pick only, and is bought once.
void KeUISGachaBtnPick::Init(GachaPickType, Ref<KeTableGachaOnceData> data, Ref<GachaOnceProto> userData) {
  gachaData = Share(GachaData{.gachaType = GachaType::GachaOnce, .pickType = GachaPickType::MultiPick});
  if (data) {
    auto& pick = *gachaData;
    pick.id = data->Id;
    pick.name = data->Name;
    pick.pickCount = data->MultiCnt, pick.costType = data->CostType, pick.cost = data->MultiCostVal;
    // The limit of 1 works with the 0 or 1 below: once buy_at is set, 1 >= 1 makes SetBtnMultiPick
    // mark the button as completed.
    pick.buyMax = 1;
    pick.ownBuyCount = userData && userData->buy_at > 0 ? 1 : 0;
  }
  SetBtnPick();
}

void KeUISGachaBtnPick::Init(GachaPickType pickType, Ref<KeTableGachaEquipData> data) {
  gachaData = Share(GachaData{.gachaType = GachaType::GachaEquip});
  if (data) {
    const auto& row = *data;
    auto& pick = *gachaData;
    // Tickets apply to the single pick only, and one pull may take several: with CostMaterialCnt
    // 3, holding 3 gives a TicketPick that costs 3, and holding 2 gives the normal price. Other
    // picks pass through unchanged.
    pick.pickType =
        IsSingle(pickType) ? EffectivePick(pickType, row.CostMaterial, row.CostMaterialCnt, 0, false) : pickType;
    pick.id = row.Id;
    pick.name = row.Name;
    switch (pick.pickType) {
      case GachaPickType::TicketPick:
        pick.pickCount = 1, pick.costType = CostType::Material, pick.costItem = row.CostMaterial;
        pick.cost = row.CostMaterialCnt;
        break;
      case GachaPickType::SinglePick: pick.pickCount = 1, pick.costType = row.CostType, pick.cost = row.CostVal; break;
      case GachaPickType::MultiPick:
        pick.pickCount = row.MultiCnt, pick.costType = row.CostType, pick.cost = row.MultiCostVal;
        pick.buyBonusCount = row.MultiBonusCnt;
        break;
      default: break;
    }
  }
  SetBtnPick();
}

// Purchases stop counting at the very moment the cool time ends. With a last purchase at 1000, a
// cool time of 600 and 2 bought, the result is 2 before 1600 and 0 from 1600 on.
int KeUISGachaBtnPick::GetOwnBuyCount(std::int64_t lastBuyAt, int buyCoolTime, int ownBuyCount) {
  return RefreshAt(lastBuyAt, buyCoolTime) <= KeTime::NowOnServerTimeZone() ? 0 : ownBuyCount;
}

void KeUISGachaBtnPick::SetBtnPick() {
  const auto& pick = Data();
  const Handle<Node> gachaRoot = KeUIManager::Instance().UIRootGacha();
  // Inside the presentation the reward window decides whether to show it.
  GetNode()->SetActive(pick.cost >= 1 && !(gachaRoot && gachaRoot->IsActive()));
  // The same button can be set up again for another pick, so all optional parts are switched off
  // first and the methods below switch on what their pick needs.
  txtRefreshTime->GetNode()->Parent()->SetActive(false);
  txtNoti->GetNode()->Parent()->SetActive(false);
  goBonus->SetActive(false);
  SetCompleted(false);
  // A cost below 1 means that there is nothing to sell; the node was hidden above and its texts
  // are left alone.
  if (pick.cost < 1) return;
  switch (pick.pickType) {
    case GachaPickType::TicketPick: return SetBtnTicketPick();
    case GachaPickType::SinglePick: return SetBtnSinglePick();
    case GachaPickType::MultiPick: return SetBtnMultiPick();
    case GachaPickType::SalePick: return SetBtnSalePick();
    case GachaPickType::TicketMultiPick: return SetBtnTicketMultiPick();
    default: return;
  }
}

void KeUISGachaBtnPick::SetPrice(bool ticket) {
  const auto& pick = Data();
  txtCostValue->SetText(ToNumberString(pick.cost));
  // The paid-only label belongs to the currency, so it is dropped when tickets replace the price.
  const bool paidOnly = !ticket && pick.costType == CostType::DiaPaidOnly;
  txtPayType->SetText(paidOnly ? GetString(kTextPaidOnly) : "");
  // An empty line under the price would lift the button above its neighbours.
  txtPayType->SetActive(paidOnly);
  const auto material = Tables().ItemMat()[pick.costItem];
  // Tickets are drawn with their own item icon. If the item has no row, the icon is left as it
  // was.
  if (ticket) {
    if (material) KeUIUtils::SetTableIconImage(material->Icon, imgCostType);
    return;
  }
  const bool isMaterial = pick.costType == CostType::Material;
  KeUIUtils::SetCostTypeIcon(imgCostType, pick.costType, isMaterial && material ? material->Icon : 0);
}

// Completion also blocks the click, so the limit shown on the button is enforced there as well.
void KeUISGachaBtnPick::SetCompleted(bool completed) {
  goComplete->SetActive(completed);
  btnPick->SetInteractable(!completed);
}

void KeUISGachaBtnPick::SetBtnTicketPick() {
  txtTitle->SetText(GetString(kTextPickTitle, Data().pickCount));
  SetPrice(true);
}

void KeUISGachaBtnPick::SetBtnSinglePick() {
  txtTitle->SetText(GetString(kTextPickTitle, Data().pickCount));
  SetPrice(false);
}

void KeUISGachaBtnPick::SetBtnTicketMultiPick() {
  txtTitle->SetText(GetString(kTextPickTitle, Data().pickCount));
  SetPrice(true);
}

void KeUISGachaBtnPick::SetBtnMultiPick() {
  const auto& pick = Data();
  txtTitle->SetText(GetString(kTextPickTitle, pick.pickCount));
  SetPrice(false);
  // The counter is an optional child of the bonus node, so a layout without it still shows the
  // bonus itself.
  if (const auto count = goBonus->Find("Count")) {
    if (const auto text = count->Get<Text>()) text->SetText(GetString(kTextBonusCount, pick.buyBonusCount));
  }
  goBonus->SetActive(pick.buyBonusCount > 0);
  // A buyMax of 0 means no limit and never completes; with a limit of 1, the first purchase does.
  SetCompleted(pick.buyMax >= 1 && pick.ownBuyCount >= pick.buyMax);
}

void KeUISGachaBtnPick::SetBtnSalePick() {
  const auto& pick = Data();
  // The VIP bonus adds purchases on top of the base limit. With buyMax 1, one bought and a bonus
  // of 2, a user at the required VIP level has 1 - 1 + 2 = 2 left, while one below it has 0 and
  // sees the button completed.
  int remaining = pick.buyMax - pick.ownBuyCount;
  if (kest::Data().User->VipLv.Value() >= pick.buyBonusVIPLv) remaining += pick.buyBonusCount;
  txtTitle->SetText(GetString(kTextSaleTitle, remaining));
  SetPrice(false);
  SetCompleted(remaining < 1);
  // The notice names the total that the VIP level brings, bonus plus base limit, so 3 in the
  // example above, however many were bought. It stays hidden if the required level is 1 or lower.
  txtNoti->SetText(
      GetString(kTextSaleNotice, KeUIUtils::GetVIPName(pick.buyBonusVIPLv), pick.buyBonusCount + pick.buyMax));
  txtNoti->GetNode()->Parent()->SetActive(pick.buyBonusVIPLv > 1);
  // An inactive button starts no countdown here; OnEnable starts it when the button appears.
  if (!GetNode()->IsActiveInHierarchy()) return;
  // OnEnable may already have started a countdown when the node was switched on, so the old one is
  // stopped before a new one begins.
  StopAllRoutines();
  StartRoutine(UpdateRefreshTime());
}

void KeUISGachaBtnPick::OnEnable() {
  KeAssetUI::OnEnable();
  // Before a pick has been set the id is not positive and there is nothing to count down.
  if (Data().id <= 0) return;
  StopAllRoutines();
  StartRoutine(UpdateRefreshTime());
}

// The sale's count starts again once its cool time has passed; the window then draws it afresh.
Routine KeUISGachaBtnPick::UpdateRefreshTime() {
  const auto& pick = Data();
  // The deadline is computed before the first wait and kept as a local. The loop no longer touches
  // `pick`, because an Init during a wait replaces the data it refers to.
  const DateTime refreshAt = RefreshAt(pick.ownLastBuyAt, pick.buyCoolTime);
  const Handle<Node> box = txtRefreshTime->GetNode()->Parent();
  // OnEnable starts this routine for other picks as well; for them, and for a sale whose cool time
  // is over, it hides the box and ends.
  if (pick.pickType != GachaPickType::SalePick || refreshAt <= KeTime::NowOnServerTimeZone()) {
    box->SetActive(false);
    co_return;
  }
  while (true) {
    if (refreshAt <= KeTime::NowOnServerTimeZone()) {
      // The routine ends after asking for one redraw; a fresh Init sets the sale up again with its
      // count back at 0.
      if (const auto redraw = RedrawGacha()) redraw();
      co_return;
    }
    txtRefreshTime->SetText(KeUIUtils::ConvertRemainDateTime(refreshAt) + GetString(kTextUntilSaleAgain));
    box->SetActive(true);
    co_await Delay(1);
  }
}

void KeUISGachaBtnPick::OnClickBtnPick() {
  const auto& pick = Data();
  const Handle<Node> gachaRoot = KeUIManager::Instance().UIRootGacha();
  // While the presentation is on screen, as when pulling again from its results, the alert has to
  // open as a gacha popup instead of an ordinary one.
  const bool onGacha = gachaRoot && gachaRoot->IsActive();
  const auto alert = KeUIManager::Instance().Open<KeUIBuyAlert>(KeDefine::UI_BUYALERT,
                                                                onGacha ? EUIOpenType::GachaPopup : EUIOpenType::PopUp);
  if (!alert) return;
  alert->SetText(GetString(kTextConfirmPick, GetStringOrEmpty(pick.name)));
  alert->SetCost(pick.costType, pick.cost, pick.costItem);
  alert->SetOnConfirm(Guarded([this] { OnConfirmPick(); }));
}

void KeUISGachaBtnPick::OnConfirmPick() {
  const auto& pick = Data();
  // The VIP level is tested before the balance, so a user below it is told about the level and not
  // about a lack of currency.
  if (kest::Data().User->VipLv.Value() < pick.openVipLv) {
    return KeUIUtils::DrawLineMsg(GetString(kTextVipTooLow, KeUIUtils::GetVIPName(pick.openVipLv)));
  }
  // Nothing is sent if the price can't be met.
  if (!KeUIUtils::ReqCheckUserData(pick.costType, pick.costItem, pick.cost, true)) return;
  // The pick is handed over by value: the button may be set up anew while the request runs, and
  // the copy still describes the pull that was paid for.
  GachaStartAsync(pick);
}

namespace {

// Her pull is told again at the next start until its results are on the screen.
std::function<void()> Shown(KTKeptAnswer answer) {
  // The closure holds its own copy of the answer, so it can still be marked as seen after the
  // coroutine that received it has ended.
  return [answer] { answer.Seen(); };
}

}  // namespace

// A pull that never happened is not one to repeat: only a success becomes the last pull, and the results get it
// from here. The request is kept until its answer is shown, so that a game ended meanwhile tells at its next start what
// the pull gave.
Task<> KeUISGachaBtnPick::GachaStartAsync(GachaData pick) {
  // Window and redraw action are looked up before the wait, while the button is known to be in its
  // place in the window.
  const Handle<KeUIWindow> source = GetNode()->GetInParents<KeUIWindow>();
  const auto redraw = RedrawGacha();
  KeGachaData& gacha = *kest::Data().Gacha;
  auto& api = KTApiServer::Instance();
  const GachaPickType pickType = pick.pickType;
  const int id = pick.id;
  // Called after a success, this shares a copy of the pull so that the results can offer the same
  // one again.
  const auto made = [&pick] { return Share(pick); };
  switch (pick.gachaType) {
    case GachaType::GachaRegular: {
      const auto [result, res, context, answer] =
          co_await api.SendKept(source, GachaRegularPickReq{.meta_id = id, .pick_type = pickType});
      if (result != KTResult::KTR_SUCCESS) co_return;
      // The user's gacha record is updated before the presentation starts, so a redraw asked for
      // from there already sees the new counts.
      gacha.UpdateUserData(res->change_list);
      const auto applied = ApplyAll({&res->item_change_list, &res->multi_bonus_item_change_list});
      co_return StartGachaPresentation(context, applied, res->item_change_list, res->multi_bonus_item_change_list, {},
                                       0, 0, redraw, Shown(answer), made());
    }
    case GachaType::GachaEvent: {
      const int perPick = gachaData ? gachaData->mileage : 0;
      // The old total must be read before the request, because UpdateUserData changes it and the
      // presentation needs both ends of the gain.
      const int before = gacha.GetUserGachaEventData(id)->mileage;
      const auto [result, res, context, answer] =
          co_await api.SendKept(source, GachaEventPickReq{.meta_id = id, .pick_type = pickType});
      if (result != KTResult::KTR_SUCCESS) co_return;
      // Mileage is earned per pull, and anything but a multi pick counts as one. With 30 held, 10
      // per pull and 11 pulls the display runs from 30 to 30 + 10 * 11 = 140.
      const int pulls = IsMulti(pickType) && gachaData ? gachaData->pickCount : 1;
      gacha.UpdateUserData(res->change_list);
      const auto applied =
          ApplyAll({&res->item_change_list, &res->multi_bonus_item_change_list, &res->mileage_item_change_list});
      co_return StartGachaPresentation(context, applied, res->item_change_list, res->multi_bonus_item_change_list,
                                       res->mileage_item_change_list, before, before + perPick * pulls, redraw,
                                       Shown(answer), made());
    }
    case GachaType::GachaOnce: {
      const auto [result, res, context, answer] =
          co_await api.SendKept(source, GachaOncePickReq{.meta_id = id, .pick_type = pickType});
      if (result != KTResult::KTR_SUCCESS) co_return;
      gacha.UpdateUserData(res->change_list);
      // A one-time gacha carries its bonus in a list of a different name, but it is applied and
      // presented in the same way.
      const auto applied = ApplyAll({&res->item_change_list, &res->bonus_item_change_list});
      co_return StartGachaPresentation(context, applied, res->item_change_list, res->bonus_item_change_list, {}, 0, 0,
                                       redraw, Shown(answer), made());
    }
    case GachaType::GachaEquip: {
      const auto [result, res, context, answer] =
          co_await api.SendKept(source, GachaEquipPickReq{.meta_id = id, .pick_type = pickType});
      if (result != KTResult::KTR_SUCCESS) co_return;
      // No gacha record is updated first, as this kind keeps none; the item changes are all there
      // is to apply.
      const auto applied = ApplyAll({&res->item_change_list, &res->multi_bonus_item_change_list});
      co_return StartGachaPresentation(context, applied, res->item_change_list, res->multi_bonus_item_change_list, {},
                                       0, 0, redraw, Shown(answer), made());
    }
    default: co_return;
  }
}

}  // namespace kest
