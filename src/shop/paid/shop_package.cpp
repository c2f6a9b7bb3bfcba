/*
 * Shows the packages of one shop tab, each with its price, limit, picture and timers, and hands
 * out the daily box. SetPackageShop asks the shop above for its current tab and fills a scroll
 * view, whose callback gives each cell its row through SetShopItem. A cell may be given another
 * package at any time, so SetShopItem stops the old timers and sets every part again. Two routines
 * then run in the cell: one counts down to the end of the sale and refreshes the shop, the other
 * counts down to the limit's reset and restores the count itself.
 */
#include "shop/paid/shop_package.h"

#include "assets/images/image_manager.h"
#include "core/define/asset_paths.h"
#include "core/locale/locale.h"
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/new_mark_data.h"
#include "data/shop/package_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/button.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop.h"
#include "shared_rules/buy_limit.h"
#include "shop/paid/package_detail.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/paid/shop_purchase.h"
#include "shop/pass/battle_pass.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/text.h"
#include "tables/game_language.h"
#include "tables/json_helper.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextSoldOutTitle = 2000163;
constexpr int kTextCount = 2000406;
constexpr int kTextEndsIn = 2002206;
constexpr int kTextSoldOutUntil = 2002219;
constexpr int kTextSoldOut = 2002220;
constexpr int kTextResetsIn = 2002300;
constexpr float kScrollSpeed = 3000;
// Up to this size a picture is reported in the log, but it's shown all the same.
constexpr int kTooSmall = 8;

std::string PriceText(const KeTableShopPackageData& row) { return Format("{0} {1}", row.Price, row.Currency); }

}  // namespace

KEST_REGISTER(KeUISShopItemPackage, KeAssetUI) {
  KEST_FIELDS(imgBg, trContents, txName, m_goRemainTime, txTimer, m_goBuyCount, txBuyCount, m_goVipExp, txVipExp,
              m_goResetTime, m_goResetTimeBG, txBuyResetTime, m_goBtnPay, txPayPrice, m_goBtnComplete, m_goBtnBuy);
  KEST_HANDLERS(OnBtnBuy, OnBtnComplete, OnBtnDetail);
}

void KeUISShopItemPackage::SetShopItem(Ref<KeTableShopPackageData> data) {
  // Must be read before the row is replaced below; it decides whether the picture on show can
  // stay.
  const std::string previousUrl = GetURL(m_ShopPackageData);
  m_ShopPackageData = data;
  userData = Data().ShopPackage->GetUserData(data->Id);
  // The routines of the previous package write to the same texts, and would run beside the new
  // ones if they weren't stopped.
  StopAllRoutines();

  // A BuyMax of 0 means no limit. With a BuyMax of 3, a count of 2 can still buy and a count of 3
  // can't.
  const bool canBuy = data->BuyMax == 0 || userData->buy_cnt < data->BuyMax;
  txName->SetText(GetString(data->Name));
  // The chip beside the name shows the VIP experience.
  ShowPackageContents(trContents, data->Rwd, 0);
  m_goVipExp->SetActive(data->VipExp >= 1);
  if (data->VipExp >= 1) txVipExp->SetText(Format("+{0}", data->VipExp));
  ShowPayButton(canBuy);
  m_goBuyCount->SetActive(data->BuyMax >= 1);
  if (data->BuyMax >= 1) {
    // With a BuyMax of 3 and 1 bought this is "2"; with 3 bought it's "0", drawn in red.
    const std::string left = std::to_string(data->BuyMax - userData->buy_cnt);
    txBuyCount->SetText(GetString(kTextCount, canBuy ? left : "<color=red>" + left + "</color>", data->BuyMax));
  }

  const std::string url = GetURL(data);
  // The same address keeps its picture, so a refresh of the same package neither blanks it nor
  // loads it again. A new address blanks it first, and the check below then starts the download.
  if (url != previousUrl) imgBg->SetTexture(nullptr);
  if (!url.empty() && !imgBg->GetTexture()) DownloadImageAsync(url);

  m_goRemainTime->SetActive(data->EndAtShow);
  if (data->EndAtShow) {
    txTimer->SetText("");
    StartRoutine(UpdateRemainTimer());
  }
  m_goResetTime->SetActive(ShowsResetTime());
  m_goResetTimeBG->SetActive(ShowsResetTime());
  if (ShowsResetTime()) StartRoutine(UpdateResetTimer());
}

// A cell switched off keeps no timer running; the next SetShopItem starts them again.
void KeUISShopItemPackage::OnDisable() {
  StopAllRoutines();
  KeAssetUI::OnDisable();
}

// A null row gives an empty address, which lets SetShopItem ask for the previous address on a
// cell's first use.
std::string KeUISShopItemPackage::GetURL(const Ref<KeTableShopPackageData>& targetData) {
  if (!targetData) return {};
  return KeLocale::Current().Language == GameLanguage::ChineseTraditional ? targetData->Url_zh_t : targetData->Url_ko;
}

// A picture that comes after the cell has moved on to another package is dropped.
Task<> KeUISShopItemPackage::DownloadImageAsync(std::string url) {
  const Ref<Texture> texture = co_await KeImageManager::Instance().Download(url);
  // Compares addresses, not rows: a picture is still welcome if the cell now shows another package
  // with the same address.
  if (GetURL(m_ShopPackageData) != url) co_return;
  if (!texture) co_return LogWarning("texture is null : " + url);
  const Vec2 size = texture->Size();
  if (size.x <= kTooSmall || size.y <= kTooSmall)
    LogWarning(Format("textrue is too small. {0}x{1} : {2}", size.x, size.y, url));
  imgBg->SetTexture(texture);
}

Routine KeUISShopItemPackage::UpdateRemainTimer() {
  // Read once, as the row can't change while this routine runs: SetShopItem stops it before
  // starting another.
  const DateTime endAt = JsonHelper::GetDateTime(m_ShopPackageData->EndAt);
  while (true) {
    const TimeSpan remaining = endAt - KeTime::NowOnServerTimeZone();
    if (remaining.TotalSeconds() <= 0) break;
    txTimer->SetText(GetString(kTextEndsIn, KeUIUtils::ConvertRemainDateTime(remaining)));
    co_await Delay(1.0);
  }
  // The offer is over: the shop it is shown in lists its goods again.
  if (const auto shop = GetNode()->GetInParents<KeUIShopPayMain>(KeUIShopPayMain::PartKey())) shop->Refresh();
}

// Has no end of its own. It runs until the cell is filled again or disabled.
Routine KeUISShopItemPackage::UpdateResetTimer() {
  while (true) {
    txBuyResetTime->SetText(ResetTimeToString());
    co_await Delay(1.0);
  }
}

// Does more than build a text: when the reset time has passed, it also resets the cell and the
// stored count. Both the timer and the sold-out message go through here, so either can bring the
// reset about.
std::string KeUISShopItemPackage::ResetTimeToString() {
  // The limit turns with its period, a day's at midnight, however late in the period she bought.
  const std::int64_t resetAtSeconds = BuyLimitResetsAt(Data().ShopPackage->GetLastRest(m_ShopPackageData->Id),
                                                       m_ShopPackageData->BuyResetTime, KeTime::BaseTimeZoneHours());
  const DateTime resetAt = KeTime::ConvertToLocalTime(static_cast<double>(resetAtSeconds));
  // A limit that never resets has no reset time: its last purchase is no mark to count from.
  if (m_ShopPackageData->BuyResetTime > 0 && resetAt < KeTime::NowOnServerTimeZone()) ResetUI();
  return GetString(kTextResetsIn, KeUIUtils::ConvertRemainDateTime(resetAt));
}

// Shows either the pay button with its price or the sold-out button, never both. The third button
// stays hidden in both cases.
void KeUISShopItemPackage::ShowPayButton(bool canBuy) {
  m_goBtnBuy->SetActive(false);
  m_goBtnPay->SetActive(canBuy);
  m_goBtnComplete->SetActive(!canBuy);
  if (canBuy) txPayPrice->SetText(PriceText(*m_ShopPackageData));
}

// The limit has been reset: the count is full again before the server says anything.
void KeUISShopItemPackage::ResetUI() {
  const int most = m_ShopPackageData->BuyMax;
  txBuyCount->SetText(GetString(kTextCount, most, most));
  // The stored count goes to 0 before userData is fetched again, because ShowsResetTime below
  // reads the count from userData. With the count at 0, it hides the reset time.
  Data().ShopPackage->UpdateBuyCount(m_ShopPackageData->Id, 0);
  userData = Data().ShopPackage->GetUserData(m_ShopPackageData->Id);
  ShowPayButton(true);
  m_goResetTime->SetActive(ShowsResetTime());
  m_goResetTimeBG->SetActive(ShowsResetTime());
}

// Needs a limit that resets, a recorded time to count from, and at least one purchase. With
// nothing bought there's nothing to give back, so no time is shown.
bool KeUISShopItemPackage::ShowsResetTime() const {
  return m_ShopPackageData->BuyResetTime > 0 && Data().ShopPackage->GetLastRest(m_ShopPackageData->Id) > 0 &&
         userData->buy_cnt != 0;
}

void KeUISShopItemPackage::OnBtnBuy() {
  if (m_ShopPackageData)
    KeShopPurchase::RequestPurchase(m_ShopPackageData->Id, KeShopData::GetProductID(m_ShopPackageData));
}

void KeUISShopItemPackage::OnBtnDetail() {
  const auto detail =
      KeUIManager::Instance().OpenPopup<KeUISShopPackageDetail>(KeDefine::UI_SHOP_PACKAGE_DETAIL, nullptr);
  // A cell without user data counts as nothing bought.
  if (detail) detail->SetShopItem(m_ShopPackageData, userData ? userData->buy_cnt : 0);
}

void KeUISShopItemPackage::OnBtnComplete() {
  if (!m_ShopPackageData) return;
  // A limit that never resets gets the plain sold-out text; the others add the time left until the
  // reset on a second line.
  const std::string text = m_ShopPackageData->BuyResetTime < 1
                               ? GetString(kTextSoldOut)
                               : GetString(kTextSoldOutUntil) + "\n" + ResetTimeToString();
  KeUIUtils::DrawMessageBox(GetString(kTextSoldOutTitle), text, EMessageBox::Ok);
}

KEST_REGISTER(KeUISShopPackage, Component) {
  KEST_FIELDS(scvItem, scvItemEffect, trEmpty, m_goBattlePass, goBattlePassNew, btnGetBox, goNew);
  KEST_HANDLERS(OnBtnBattlePass, OnBtnGetBox, OnClickPolicy);
}

void KeUISShopPackage::OnClickPolicy() { ShowPurchasePolicy(KeUIManager::Instance().WindowOf<KeUIShopPayMain>()); }

void KeUISShopPackage::SetPackageShop(int shortcutItemId) {
  const auto shop = GetNode()->GetInParents<KeUIShopPayMain>(KeUIShopPayMain::PartKey());
  // The battle pass entry and the box are optional parts, so each is checked before use. The entry
  // belongs to the package tab, and a panel with no shop above it is treated as that tab.
  if (m_goBattlePass) m_goBattlePass->SetActive(!shop || shop->ShopType() == EShopType::PACKAGE);
  if (btnGetBox) ShowBox(KeUIUtils::IsNewPackageShop());
  UpdateBattlePassNew();
  UpdateItemList(shortcutItemId);
}

// Expects the box to exist: SetPackageShop checks for it, and GetBoxAsync is started only when
// it's there.
void KeUISShopPackage::ShowBox(bool canTake) {
  btnGetBox->SetInteractable(canTake);
  goNew->SetActive(canTake);
}

void KeUISShopPackage::OnBtnGetBox() {
  if (btnGetBox) GetBoxAsync();
}

Task<> KeUISShopPackage::GetBoxAsync() {
  const auto window = KeUIManager::Instance().WindowOf<KeUIShopPayMain>();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, ShopPackageDailyRewardReq{});
  // A failed request changes nothing, so the box can still be taken.
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Applied before the popup opens, because the rewards it lists are generated from the applied
  // changes.
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  KeUIManager::Instance()
      .OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST)
      ->Init(changes->GenerateRwdItems(true), EIconActiveOptions::None);
  Data().User->DailyGiftAt.Set(KeTime::NowOnBaseTimeZone());
  Data().NewMark->IsDirty.Set(true);
  // The panel may be gone by the time the answer arrives. The user's data is updated either way,
  // and only the box's own widgets wait for this check.
  if (context.IsValid()) ShowBox(false);
}

void KeUISShopPackage::UpdateBattlePassNew() {
  if (goBattlePassNew) goBattlePassNew->SetActive(KeUIUtils::IsNewBattlePass());
}

void KeUISShopPackage::OnBtnBattlePass() {
  KeUIManager::Instance().OpenBody<KeUISShopBattlePass>(KeDefine::UI_SHOP_BATTLEPASS_MAIN);
}

void KeUISShopPackage::UpdateItemList(int shortcutItemId) {
  const auto shop = GetNode()->GetInParents<KeUIShopPayMain>(KeUIShopPayMain::PartKey());
  listItem = Data().ShopPackage->GetAvailableItems(shop ? shop->ShopType() : EShopType::PACKAGE);
  trEmpty->SetActive(listItem.empty());
  scvItem->GetNode()->SetActive(!listItem.empty());
  // The view is hidden by now, so its old cells needn't be cleared.
  if (listItem.empty()) return;
  scvItem->SetItems(listItem.Count(), Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }));
  const int index = listItem.IndexWhere([&](const auto& row) { return row->Id == shortcutItemId; });
  // The first package is already at the top and needs no scrolling. A shortcut to index 3 scrolls
  // there without the entry effect; one to index 0, or an id of 0, plays the effect.
  if (shortcutItemId > 0 && index > 0) return scvItem->ScrollToCell(index, kScrollSpeed);
  scvItemEffect->Play();
}

void KeUISShopPackage::OnUpdateItem(int index, Handle<Node> go) {
  const auto cell = go ? go->Get<KeUISShopItemPackage>() : nullptr;
  // A callback for an index past the end of the current list is ignored.
  if (cell && index < listItem.Count()) cell->SetShopItem(listItem[index]);
}

}  // namespace kest
