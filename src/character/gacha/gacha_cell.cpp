/*
 * Draws one gacha's balances, texts, timers and pick buttons in the summoning window, with a class
 * for each kind of gacha. An Init looks up the table rows and, except for equipment, the player's
 * record, stops early when there is no row, and then runs the Set steps, which read the fields
 * just filled. The same object is filled again for the next gacha, so countdowns of the last one
 * are stopped before a new one starts. Most pulls go through the pick buttons, but the advert and
 * free cell sends its own request and passes the rewards to the cut-scene. A countdown that runs
 * out asks the surrounding window to draw itself again.
 */
#include "character/gacha/gacha_cell.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "character/gacha/gacha_btn_pick.h"
#include "character/gacha/gacha_item.h"
#include "character/gacha/gacha_main.h"
#include "character/gacha/gacha_reward_info.h"
#include "character/profile/char_info.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/stackable_data.h"
#include "data/new_mark_data.h"
#include "data/shop/gacha_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/base/saturating.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/toggle.h"
#include "home/rewards/get_reward.h"
#include "items/equip/equip_book.h"
#include "net/api_server.h"
#include "protocol/shop_event/gacha.h"
#include "shop/paid/shop_pay_main.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/text.h"
#include "title/platform/ad_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextVipGacha = 2000726;
constexpr int kTextRemaining = 2000429;
constexpr int kTextUntilNextAdvert = 2000731;
constexpr int kTextUntilFreeAgain = 2004536;
constexpr int kTextMileageDesc = 2000734;
constexpr int kTextMileageReward = 2000735;
constexpr int kTextAdUnfinished = 2002321;
constexpr char kBtnEquipPath[] = "Gacha/Gacha_Btn_Equip";
// Taken off the x position of the last mileage mark: one worked out at 600 is placed at 590.
constexpr float kLastMarkShift = 10;

// Either way of paying in diamonds counts, so the paid and the free balance appear together; a
// gacha priced in a material shows neither on this ground.
bool ShowsDiamonds(CostType type) { return type == CostType::DiaPaidOnly || type == CostType::DiaFreeFirst; }

// An empty result means that there is no end to count down to, and the one-time cell then starts
// no timer.
std::optional<DateTime> ParseServerTime(const std::string& text) { return DateTime::Parse(text); }

// The child is looked up by name at each call, and a node without it is left as it is, so such
// decorations are optional in a prefab.
void SetChildActive(Handle<Node> node, std::string_view name, bool active) {
  if (const auto child = node->Find(name)) child->SetActive(active);
}

// The badge is asked of the gacha data as a whole, not derived from the cell that calls, so the
// records must be up to date before this runs. The dirty mark follows once the new value is in
// place.
void RecomputeFreeBadge() {
  Data().NewMark->Gacha.Set(Data().Gacha->GetIsAvailableGachaFree());
  Data().NewMark->IsDirty.Set(true);
}

}  // namespace

KEST_REGISTER(KeUISGachaCell, KeAssetUI) {
  KEST_FIELDS(goAsset, goContent, goButton);
  // OnBtnReward is bound here and not again in the derived cells: it is virtual, so a press lands
  // in the override of the kind shown.
  KEST_HANDLERS(OnBtnDiaShop, OnBtnTicketShop, OnBtnReward);
}

void KeUISGachaCell::OnBtnDiaShop() {
  const auto shop = KeUIManager::Instance().OpenBody<KeUIShopPayMain>(KeDefine::UI_SHOP_PAY_MAIN);
  if (shop) shop->Init(EShopType::DIAMOND, 0);
}

// Uses the ticket that the last Init chose, so it has a meaning only for the kinds that set
// gachaTicketID.
void KeUISGachaCell::OnBtnTicketShop() { KeUIUtils::OpenShortcut(ItemMethodType::Material, gachaTicketID); }

// The pools are looked up before the popup is opened, so a group without an entry opens nothing
// instead of an empty window.
void KeUISGachaCell::OpenRewardPreview(int rewardGroup) {
  const auto pools = Tables().RewardGroup()[rewardGroup];
  if (!pools) return;
  const auto preview = KeUIManager::Instance().OpenPopup<KeUIGachaRewardInfo>(KeDefine::UI_GACHA_REWARD_PREVIEW);
  if (preview) preview->InitRwd(pools, gachaType, gachaID);
}

void KeUISGachaCell::SetDiamonds(Handle<Text> paid, Handle<Text> free) {
  paid->SetText(ToNumberString(Data().User->DiaPaid.Value()));
  free->SetText(ToNumberString(Data().User->DiaFree.Value()));
}

// The count is read afresh rather than taken from a stored number, so a redraw of the balances
// shows what a pull or a purchase has changed. Without a ticket (id 0) the count reads 0, and an
// id with no table row leaves the icon as it was.
void KeUISGachaCell::SetTicket(Handle<Image> icon, Handle<Text> count) {
  count->SetText(ToNumberString(gachaTicketID > 0 ? Data().Material->GetCount(gachaTicketID) : 0));
  if (const auto material = Tables().ItemMat()[gachaTicketID]) KeUIUtils::SetTableIconImage(material->Icon, icon);
}

// The window is found through the parents at the time of the call; a cell that is not inside one
// does nothing.
void KeUISGachaCell::RefreshGacha() const {
  if (const auto gacha = GetNode()->GetInParents<KeUIGachaMain>()) gacha->Refresh();
}

Routine KeUISGachaCell::RemainTime(DateTime endAt, Handle<Text> text) {
  // An end already past finishes without a refresh. A refresh here could fill the cell again with
  // the same past end, start this routine anew and so go round without stopping.
  if (endAt <= KeTime::NowOnServerTimeZone()) co_return;
  while (true) {
    // The clock is read again on each pass instead of counting down a number, so delays that run
    // long add no drift. The test comes before the text, so no remaining time of zero or less is
    // written.
    if (endAt <= KeTime::NowOnServerTimeZone()) {
      RefreshGacha();
      co_return;
    }
    text->SetText(GetString(kTextRemaining, KeUIUtils::ConvertRemainDateTime(endAt)));
    co_await Delay(1);
  }
}

// Regular

KEST_REGISTER(KeUISGachaCellRegular, KeUISGachaCell) {
  KEST_FIELDS(goAssetTicket, goAssetDia, goAssetDiaFree, txtDia, txtDiaFree, txtTicket, txtVIPGacha, goVIPCondi,
              imgTicket, btnPickLeft, btnPickCenter, btnPickRight);
}

void KeUISGachaCellRegular::Init(int id) {
  gachaType = GachaType::GachaRegular;
  gachaID = id;
  userData = Data().Gacha->GetUserGachaRegularData(id);
  gachaData = Data().Gacha->GetGachaRegularData(id);
  // Both fields are already replaced at this point. Without a row the earlier drawing stays, but
  // OnBtnReward, which tests gachaData, does nothing.
  if (!gachaData) return;
  // CostMaterial wins; CostItem serves as the ticket only when the price itself is a material.
  // With CostMaterial 0 and CostItem 501, a material price gives 501, while a diamond price gives
  // 0, that is, no ticket.
  gachaTicketID = gachaData->CostMaterial > 0                 ? gachaData->CostMaterial
                  : gachaData->CostType == CostType::Material ? gachaData->CostItem
                                                              : 0;
  ownTicketCount = gachaTicketID > 0 ? Data().Material->GetCount(gachaTicketID) : 0;
  SetAsset();
  SetContent();
  SetButton();
}

void KeUISGachaCellRegular::SetAsset() {
  SetDiamonds(txtDia, txtDiaFree);
  SetTicket(imgTicket, txtTicket);
  // A gacha can show tickets and diamonds at once: a diamond price with CostMaterial above 0 turns
  // on all three balances.
  goAssetTicket->SetActive(gachaData->CostType == CostType::Material || gachaData->CostMaterial > 0);
  goAssetDia->SetActive(ShowsDiamonds(gachaData->CostType));
  goAssetDiaFree->SetActive(ShowsDiamonds(gachaData->CostType));
}

void KeUISGachaCellRegular::SetContent() {
  txtVIPGacha->SetText(GetString(kTextVipGacha, KeUIUtils::GetVIPName(gachaData->OpenVipLv)));
  // Levels 0 and 1 count as no condition, so the note appears from level 2 on, although its text
  // is filled in either way.
  goVIPCondi->SetActive(gachaData->OpenVipLv > 1);
}

// The three buttons get the same row and record; only the pick type tells them apart, and each
// works out its own offer from it.
void KeUISGachaCellRegular::SetButton() {
  btnPickLeft->Init(GachaPickType::SalePick, gachaData, userData);
  btnPickCenter->Init(GachaPickType::SinglePick, gachaData, userData);
  btnPickRight->Init(GachaPickType::MultiPick, gachaData, userData);
}

void KeUISGachaCellRegular::OnBtnReward() {
  if (gachaData) OpenRewardPreview(gachaData->RwdGrp);
}

// Event

KEST_REGISTER(KeUISGachaMileagePoint, KeAssetUI) {
  KEST_FIELDS(goBoxClosed, goBoxOpened, goLine, txtMileage);
  KEST_HANDLERS(OnClickRewardBox);
}

// The condition must be stored before SetCurrentMileage, which compares against it. Returns the
// point itself so that calls can be chained.
Handle<KeUISGachaMileagePoint> KeUISGachaMileagePoint::Init(int condition, int currMileage) {
  mileageCondi = condition;
  txtMileage->SetText(ToNumberString(condition));
  SetCurrentMileage(currMileage);
  return this;
}

// Reaching the threshold exactly opens the box: with a condition of 100, a mileage of 99 leaves it
// closed and 100 opens it.
void KeUISGachaMileagePoint::SetCurrentMileage(int currMileage) {
  goBoxClosed->SetActive(currMileage < mileageCondi);
  goBoxOpened->SetActive(currMileage >= mileageCondi);
}

// Changes x alone and keeps the rest of the placement from the prefab. The last mark has no line,
// since no further mark follows it.
void KeUISGachaMileagePoint::SetPositionX(float posX, bool isLast) {
  auto placement = GetNode()->GetPlacement();
  placement.anchoredPosition.x = isLast ? posX - kLastMarkShift : posX;
  GetNode()->SetPlacement(placement);
  goLine->SetActive(!isLast);
}

// Shows the reward id given through SetReward, whatever the current mileage is: this is a preview
// and claims nothing.
void KeUISGachaMileagePoint::OnClickRewardBox() {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_PREVIEW_REWARD_LIST);
  if (!popup) return;
  popup->InitPreviewReward(rwdFixID, 0);
  popup->SetTitle(GetString(kTextMileageReward));
}

KEST_REGISTER(KeUISGachaCellEvent, KeUISGachaCell) {
  KEST_FIELDS(txtDia, txtDiaFree, txtTicket, txtMileageDesc, txtRemainTime, txtMyMileage, imgTicket, btnPickLeft,
              btnPickCenter, btnPickRight, goMileage, goMileagePointPrefab, goMileageNotice, trMileagePointRoot,
              sliderMileage, btnDetail);
  KEST_HANDLERS(OnBtnDetail);
}

void KeUISGachaCellEvent::Init(int id) {
  gachaType = GachaType::GachaEvent;
  gachaID = id;
  userData = Data().Gacha->GetUserGachaEventData(id);
  gachaData = Data().Gacha->GetGachaEventData(id);
  if (!gachaData) return;
  gachaTicketID = gachaData->cost_material;
  ownTicketCount = gachaTicketID > 0 ? Data().Material->GetCount(gachaTicketID) : 0;
  SetAsset();
  SetContent();
  SetButton();
  SetMileage();
  // Stopped before the test below, so that a gacha without a shown end also ends the countdown of
  // the one before. Otherwise that countdown would go on writing its text and refresh the window
  // at the wrong gacha's end.
  StopAllRoutines();
  if (!gachaData->end_at_show) return;
  StartRoutine(RemainTime(KeTime::ConvertToLocalTime(KeTime::ConvertToDateTime(gachaData->end_at)), txtRemainTime));
}

void KeUISGachaCellEvent::SetAsset() {
  SetDiamonds(txtDia, txtDiaFree);
  SetTicket(imgTicket, txtTicket);
}

void KeUISGachaCellEvent::SetContent() {
  // The parent is switched rather than the text, so that whatever frames the text disappears with
  // it.
  txtRemainTime->GetNode()->Parent()->SetActive(gachaData->end_at_show);
  // Without a main character there is nobody for OnBtnDetail to show.
  btnDetail->SetActive(gachaData->main_char_id > 0);
}

void KeUISGachaCellEvent::SetButton() {
  btnPickLeft->Init(GachaPickType::SalePick, gachaData, userData);
  btnPickCenter->Init(GachaPickType::SinglePick, gachaData, userData);
  btnPickRight->Init(GachaPickType::MultiPick, gachaData, userData);
}

// Marks at each threshold along the bar; a threshold of 0 has none.
void KeUISGachaCellEvent::SetMileage() {
  // Hidden first and shown again only at the end, so an event without thresholds does not keep the
  // bar of the gacha drawn before.
  goMileage->SetActive(false);
  const auto& thresholds = gachaData->mileage_condi;
  if (thresholds.empty()) return;
  // Emptied before the marks are destroyed, so that the map keeps no handles to them.
  dictMileagePoint.clear();
  // The point prefab lives among the points it is copied into.
  for (const auto& child : trMileagePointRoot->Children()) {
    // Without this, marks would pile up each time the cell is filled.
    if (child != goMileagePointPrefab) child->Destroy();
  }
  // A player with no record for this event yet starts from 0.
  myMileage = userData ? userData->mileage : 0;
  // At least 1, because the positions below divide by it and the thresholds may all be 0.
  const int maximum = std::max(1, *std::ranges::max_element(thresholds));
  // The range is set before the value, so the value meets this gacha's range and not the last
  // one's. The silent setter keeps the drawing from counting as a change made by the player.
  sliderMileage->SetMaxValue(static_cast<float>(maximum));
  sliderMileage->SetValueSilently(static_cast<float>(myMileage));
  txtMileageDesc->SetText(GetString(kTextMileageDesc, gachaData->mileage, myMileage));
  const float width = trMileagePointRoot->Size().x;
  auto notice = goMileageNotice->GetPlacement();
  // Centres the notice on the bar's current value. With a width of 600, a maximum of 300, a value
  // of 150 and a notice 80 wide, x is 600 / 300 * 150 - 40 = 260. The value is read back from the
  // slider, so any limit the slider puts on it holds for the notice too.
  notice.anchoredPosition.x =
      width / static_cast<float>(maximum) * sliderMileage->Value() - 0.5F * goMileageNotice->Size().x;
  goMileageNotice->SetPlacement(notice);
  txtMyMileage->SetText(ToNumberString(myMileage));
  for (int i = 0; i < thresholds.Count(); ++i) {
    // The index still moves on past a skipped threshold, which keeps the rewards aligned: with
    // thresholds 0 and 100, the mark at 100 takes the second reward.
    if (thresholds[i] == 0) continue;
    const Handle<Node> node = goMileagePointPrefab->Clone(trMileagePointRoot);
    node->SetActive(true);
    const auto point = node->Get<KeUISGachaMileagePoint>();
    point->Init(thresholds[i], myMileage);
    // Places the mark in proportion to the maximum: on a width of 600 with a maximum of 300, a
    // threshold of 100 stands at 200. Last means last in the list, not the largest value, so the
    // list is expected in rising order.
    point->SetPositionX(width * static_cast<float>(thresholds[i]) / static_cast<float>(maximum),
                        i == thresholds.Count() - 1);
    // A reward list shorter than the thresholds gives the remaining marks the id 0.
    point->SetReward(i < gachaData->mileage_rwd_fix.Count() ? gachaData->mileage_rwd_fix[i] : 0);
    // Keyed by threshold, so of two equal ones the map keeps the later, though both have a mark on
    // the bar.
    dictMileagePoint[thresholds[i]] = point;
  }
  goMileage->SetActive(true);
}

void KeUISGachaCellEvent::OnBtnReward() {
  if (gachaData) OpenRewardPreview(gachaData->rwd_grp);
}

void KeUISGachaCellEvent::OnBtnDetail() {
  if (!gachaData) return;
  const auto info = KeUIManager::Instance().OpenPopup<KeUICharInfo>(KeDefine::UI_CHAR_INFO);
  if (info) info->Init(gachaData->main_char_id);
}

// One-time

KEST_REGISTER(KeUISGachaCellOnce, KeUISGachaCell) {
  KEST_FIELDS(goAssetDia, goAssetDiaFree, txtDia, txtDiaFree, txtRemainTime, btnPick);
}

// Sets no ticket id, as this kind shows diamond balances only.
void KeUISGachaCellOnce::Init(int id) {
  gachaType = GachaType::GachaOnce;
  gachaID = id;
  userData = Data().Gacha->GetUserGachaOnceData(id);
  gachaData = Data().Gacha->GetGachaOnceData(id);
  if (!gachaData) return;
  SetAsset();
  SetContent();
  SetButton();
}

void KeUISGachaCellOnce::SetAsset() {
  SetDiamonds(txtDia, txtDiaFree);
  goAssetDia->SetActive(ShowsDiamonds(gachaData->CostType));
  goAssetDiaFree->SetActive(ShowsDiamonds(gachaData->CostType));
}

void KeUISGachaCellOnce::SetContent() {
  // Comes first, so that a gacha without a period also ends the countdown left from the one
  // before.
  StopAllRoutines();
  const bool period = gachaData->UsePeriod == 1;
  SetChildActive(goContent, "RemainTime", period);
  const auto endAt = ParseServerTime(gachaData->EndAt);
  // Needs both the period flag and an end that can be read; either one missing means no timer and
  // no refresh at the end.
  if (period && endAt) StartRoutine(RemainTime(*endAt, txtRemainTime));
}

void KeUISGachaCellOnce::SetButton() { btnPick->Init(GachaPickType::MultiPick, gachaData, userData); }

void KeUISGachaCellOnce::OnBtnReward() {
  if (gachaData) OpenRewardPreview(gachaData->RwdGrp);
}

// Advert and free

KEST_REGISTER(KeUISGachaCellAd, KeUISGachaCell) {
  KEST_FIELDS(txtDia, txtRefreshTime, btnWatchAD, btnPickFree);
  KEST_HANDLERS(OnClickPick);
}

void KeUISGachaCellAd::Init(int id) {
  gachaType = GachaType::GachaAd;
  gachaID = id;
  userData = Data().Gacha->GetUserGachaAdData(id);
  gachaData = Data().Gacha->GetGachaAdData(id);
  if (!gachaData) return;
  SetAsset();
  SetContent();
  SetButton();
  // SetButton has to run before this, because the routine works on btnTarget through SetReady. An
  // older routine left running would switch the new gacha's button at the old one's time.
  StopAllRoutines();
  StartRoutine(CoolTime());
}

void KeUISGachaCellAd::SetAsset() { txtDia->SetText(ToNumberString(Data().User->DiaTotal.Value())); }

void KeUISGachaCellAd::SetButton() {
  btnWatchAD->GetNode()->SetActive(gachaData->AdView);
  btnPickFree->GetNode()->SetActive(!gachaData->AdView);
  btnTarget = gachaData->AdView ? btnWatchAD : btnPickFree;
  // The button stays locked with its decorations off until CoolTime has compared the clock and
  // calls SetReady.
  btnTarget->SetInteractable(false);
  SetChildActive(btnTarget->GetNode(), "Disabled", false);
  SetChildActive(btnTarget->GetNode(), "New", false);
  txtRefreshTime->GetNode()->Parent()->SetActive(false);
}

// The lock, the grey cover and the timer move together. The New mark is for free pulls alone, so
// an advert button that is ready goes without it.
void KeUISGachaCellAd::SetReady(bool ready) {
  btnTarget->SetInteractable(ready);
  SetChildActive(btnTarget->GetNode(), "Disabled", !ready);
  SetChildActive(btnTarget->GetNode(), "New", ready && !gachaData->AdView);
  txtRefreshTime->GetNode()->Parent()->SetActive(!ready);
}

// Only the cool time gates the button; the window is drawn again when it ends.
Routine KeUISGachaCellAd::CoolTime() {
  // The last pull plus the cool time: 1000 and 600 give 1600. The addition stops at the type's
  // limit; a sum that wrapped round would land in the past and open the button at once.
  const DateTime refreshAt = KeTime::ConvertToLocalTime(
      KeTime::ConvertToDateTime(SaturatingAdd(userData->last_buy_at, std::int64_t{gachaData->CoolTime})));
  // Already over when the cell is drawn: the button is opened here without a refresh, which could
  // fill the cell again and lead straight back to this point.
  if (refreshAt <= KeTime::NowOnServerTimeZone()) {
    SetReady(true);
    if (!gachaData->AdView) RecomputeFreeBadge();
    co_return;
  }
  SetReady(false);
  while (true) {
    if (refreshAt <= KeTime::NowOnServerTimeZone()) {
      // The badge is recomputed before the refresh, so the window is drawn with the new state. The
      // button itself is opened by the Init that follows, through the branch above.
      if (!gachaData->AdView) RecomputeFreeBadge();
      RefreshGacha();
      co_return;
    }
    txtRefreshTime->SetText(KeUIUtils::ConvertRemainDateTime(refreshAt) +
                            GetString(gachaData->AdView ? kTextUntilNextAdvert : kTextUntilFreeAgain));
    co_await Delay(1);
  }
}

void KeUISGachaCellAd::OnClickPick() {
  if (!gachaData) return;
  // Copied now, because the cell may be showing another gacha by the time the advert ends.
  const int id = gachaData->Id;
  if (!gachaData->AdView) {
    GachaStartAsync(id);
    return;
  }
  KeAdManager::Instance().Show(Guarded([this, id](EAdResult result) {
    // Any result other than a finished advert gives a message and sends no request.
    if (result != EAdResult::Finished) return KeUIUtils::DrawLineMsg(GetString(kTextAdUnfinished));
    GachaStartAsync(id);
  }));
}

Task<> KeUISGachaCellAd::GachaStartAsync(int id) {
  // Read before the wait, since the cell's row may have changed once the answer is there.
  const bool free = gachaData && !gachaData->AdView;
  const auto [result, res, context, answer] =
      co_await KTApiServer::Instance().SendKept(GetNode()->GetInParents<KeUIWindow>(), GachaAdPickReq{.meta_id = id});
  // A failed request leaves the records and the items as they were.
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The record and the items are brought up to date before the cut-scene starts, so the pull
  // counts in the local data even if its showing is cut short.
  Data().Gacha->UpdateUserData(res->change_list);
  const auto applied = KeUserDataChangeset::New(res->item_change_list)->Apply();
  // Looked up again after the wait; without a window the results get no redraw to run. This kind
  // has no bonus and no mileage, hence the empty lists and zeros. The answer is marked as seen
  // only once the rewards are on the screen.
  const auto gacha = GetNode()->GetInParents<KeUIWindow>();
  StartGachaPresentation(context, applied, res->item_change_list, {}, {}, 0, 0,
                         gacha ? gacha->RefreshAction() : nullptr, [answer] { answer.Seen(); });
  // Must follow UpdateUserData, as it asks the gacha data, which by then knows of this pull.
  if (free) RecomputeFreeBadge();
}

void KeUISGachaCellAd::OnBtnReward() {
  if (gachaData) OpenRewardPreview(gachaData->RwdGrp);
}

// Equipment

KEST_REGISTER(KeUISGachaBtnEquip, KeAssetUI) {
  KEST_FIELDS(to, txtDesc, imgBackground, goOn, goOff);
  KEST_HANDLERS(OnValueChanged);
}

// Starts in the off state; the cell switches on the chosen button once all are made. The row must
// not be null, as its picture and texts are read at once.
void KeUISGachaBtnEquip::Init(Ref<KeTableGachaEquipData> row, std::function<void(int)> select) {
  data = std::move(row);
  onSelect = std::move(select);
  KeUIUtils::SetImage(data->ButtonImg, imgBackground);
  txtDesc->SetText(GetStringOrEmpty(data->BtnDesc));
  GetNode()->SetName("GachaEquip" + std::to_string(data->Id));
  goOff->SetActive(true);
  goOn->SetActive(false);
}

// The toggle is set silently and the handler called by hand, so it runs once, even when the toggle
// was on already.
void KeUISGachaBtnEquip::SwitchOn() {
  if (const auto toggle = to->Get<Toggle>()) toggle->SetIsOnSilently(true);
  OnValueChanged(true);
}

// Being switched off changes only the looks; being switched on also reports the id, and then only
// if Init has supplied a row and a callback.
void KeUISGachaBtnEquip::OnValueChanged(bool isOn) {
  goOn->SetActive(isOn);
  goOff->SetActive(!isOn);
  if (isOn && onSelect && data) onSelect(data->Id);
}

KEST_REGISTER(KeUISGachaCellEquip, KeUISGachaCell) {
  KEST_FIELDS(txtDia, txtDiaFree, txtTicket, imgTicket, btnPickOnce, btnPickMulti, trGachaBtnRoot);
  KEST_HANDLERS(OnBtnEquipBook);
}

void KeUISGachaCellEquip::Init(int groupId, Handle<KeUISGachaItem> banner) {
  gachaGroupId = groupId;
  gachaType = GachaType::GachaEquip;
  uiGachaItem = banner;
  gachaDataList = Data().Gacha->GetGachaEquipDataList(groupId);
  // Must precede UpdateGachaId, which falls back to the first row and so needs one.
  if (gachaDataList.empty()) return;
  // Comes before SetContent, which looks for the button of the row chosen here. It also draws the
  // ticket and the pick buttons, so Init makes no separate call for those.
  UpdateGachaId(Data().Gacha->GetLastSelectedGachaEquipId(groupId));
  SetAsset();
  SetContent();
}

// A remembered choice no longer in the group falls back to its first.
void KeUISGachaCellEquip::UpdateGachaId(int id) {
  // With rows 11, 12 and 13 and a remembered 15, row 11 is chosen, and the store below then
  // replaces the 15 as well.
  gachaData = gachaDataList.Find([&](const auto& row) { return row->Id == id; });
  if (!gachaData) gachaData = gachaDataList[0];
  gachaID = gachaData->Id;
  Data().Gacha->SetLastSelectedGachaEquipId(gachaGroupId, gachaID);
  gachaTicketID = gachaData->CostMaterial;
  ownTicketCount = gachaTicketID > 0 ? Data().Material->GetCount(gachaTicketID) : 0;
  // Done here and not in SetAsset, because the ticket belongs to the chosen row and can change
  // with it.
  SetTicket(imgTicket, txtTicket);
  if (uiGachaItem) {
    uiGachaItem->SetBackgroundImage(gachaData->Background);
    uiGachaItem->SetBannerImage(gachaData->Banner);
  }
  SetButton();
}

void KeUISGachaCellEquip::SetAsset() { SetDiamonds(txtDia, txtDiaFree); }

void KeUISGachaCellEquip::SetContent() {
  // The buttons of the last group go back to the asset manager first, or they would stay beside
  // the new ones.
  KeAssetManager::Instance().PutAssetChild(trGachaBtnRoot);
  Handle<KeUISGachaBtnEquip> selected;
  for (const auto& row : gachaDataList) {
    const Handle<Node> node = KeAssetManager::Instance().GetAsset(EAssetType::UI, kBtnEquipPath, trGachaBtnRoot);
    const auto button = node ? node->Get<KeUISGachaBtnEquip>() : nullptr;
    if (!button) continue;
    // Keeps the buttons in the order of the list, whatever place a fetched node comes with.
    node->SetAsLastSibling();
    button->Init(row, Guarded([this](int gachaId) { OnClickBtnGacha(gachaId); }));
    if (row == gachaData) selected = button;
  }
  // Its report comes back through OnClickBtnGacha with the id already chosen and is ignored there,
  // so nothing is drawn twice.
  if (selected) selected->SwitchOn();
}

// Equipment picks are set up from the row alone, with no player record.
void KeUISGachaCellEquip::SetButton() {
  btnPickOnce->Init(GachaPickType::SinglePick, gachaData);
  btnPickMulti->Init(GachaPickType::MultiPick, gachaData);
}

// A press on the gacha already chosen does nothing, which also absorbs the report that SwitchOn
// makes.
void KeUISGachaCellEquip::OnClickBtnGacha(int gachaId) {
  if (gachaId != gachaID) UpdateGachaId(gachaId);
}

void KeUISGachaCellEquip::OnBtnReward() {
  if (gachaData) OpenRewardPreview(gachaData->RwdGrp);
}

void KeUISGachaCellEquip::OnBtnEquipBook() {
  const auto book = KeUIManager::Instance().OpenBody<KeUIItemEquipBook>(KeDefine::UI_ITEM_EQUIP_BOOK);
  if (book) book->Init();
}

}  // namespace kest
