/*
 * Fills a popup with what a package holds, and offers the helpers that draw the same contents
 * elsewhere. SetShopItem is the way in: it writes the name and the limit, then has the fixed
 * rewards and the rewards by chance drawn under separate roots. Both walk the reward tables from a
 * group id down to single elements, skip ids that lead to no row, and empty their root first, so a
 * second call replaces the icons instead of adding to them.
 */
#include "shop/paid/package_detail.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_counters.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/text.h"
#include "ui/messages/message_box.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Takes two arguments: how many are left to buy, then the maximum.
constexpr int kTextBuyCount = 2002208;
constexpr int kTextPolicyTitle = 2002307;
constexpr int kTextPolicy = 2002308;

// The index is checked first because the list of chances may be shorter than the list of rewards:
// with chances 100, 0, 50, index 1 fails for its zero and index 3 for being past the end.
bool HasChance(const List<int>& chances, int index) { return chances.HasIndex(index) && chances[index] != 0; }

}  // namespace

KEST_REGISTER(KeUISShopPackageDetail, KeUIWindow) {
  KEST_FIELDS(m_trRwdRoot, m_trRwd, m_trRndRwdRoot, trBuyCount, txBuyCount, txName);
  KEST_HANDLERS(Close);
}

void KeUISShopPackageDetail::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [this] {
    // Hands the icons under both roots back to the asset manager when the popup closes.
    KeAssetManager::Instance().PutAssetChild(m_trRwdRoot);
    KeAssetManager::Instance().PutAssetChild(m_trRndRwdRoot);
  });
}

void KeUISShopPackageDetail::SetShopItem(Ref<KeTableShopPackageData> row, int count) {
  data = row;
  hasCount = count;
  // A null row is remembered, but leaves the texts and icons as they were.
  if (!row) return;
  txName->SetText(GetString(row->Name));
  trBuyCount->SetActive(row->BuyMax >= 1);
  // With a BuyMax of 5 and 2 already bought, the text gets 3 and 5. A BuyMax of 0 means no limit,
  // and the whole line stays hidden.
  if (row->BuyMax >= 1) txBuyCount->SetText(GetString(kTextBuyCount, row->BuyMax - hasCount, row->BuyMax));
  SetRwdFix(m_trRwdRoot, row->Rwd, row->VipExp);
  const bool any = SetRwdRnd(m_trRndRwdRoot, row->Rwd);
  // The popup sizes itself to what it shows.
  m_trRwd->SetActive(any);
}

void KeUISShopPackageDetail::SetRwdFix(Handle<Node> trRoot, int iRwdGrpId, int vipExp) {
  ShowPackageContents(trRoot, iRwdGrpId, vipExp);
}

// Goes through two levels of chance: the group picks pools and each pool picks elements, with Pro
// matched to Rwd by index at both. For a group with pools 7 and 9 and chances 100 and 0, only pool
// 7 is read. An element reachable through two pools gets two icons.
bool KeUISShopPackageDetail::SetRwdRnd(Handle<Node> trRoot, int iGreadRwdId) {
  KeAssetManager::Instance().PutAssetChild(trRoot);
  const auto group = Tables().RewardGroup()[iGreadRwdId];
  if (!group) return false;
  bool any = false;
  for (int i = 0; i < group->Rwd.Count(); ++i) {
    if (!HasChance(group->Pro, i)) continue;
    const auto pool = Tables().RewardRnd()[group->Rwd[i]];
    if (!pool) continue;
    for (int j = 0; j < pool->Rwd.Count(); ++j) {
      if (!HasChance(pool->Pro, j)) continue;
      const auto element = Tables().RewardElement()[pool->Rwd[j]];
      if (!element || element->ValMax == 0) continue;
      // The icon carries the lower bound: an element that gives 10 to 50 is shown with 10.
      KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMin, trRoot);
      any = true;
    }
  }
  return any;
}

void ShowPackageContents(Handle<Node> trRoot, int iRwdGrpId, int vipExp) {
  KeAssetManager::Instance().PutAssetChild(trRoot);
  if (const auto group = Tables().RewardGroup()[iRwdGrpId]) {
    for (const int fixId : group->RwdFix) {
      const auto fix = Tables().RewardFix()[fixId];
      if (!fix) continue;
      for (const int elementId : fix->Rwd) {
        const auto element = Tables().RewardElement()[elementId];
        if (element) KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMin, trRoot);
      }
    }
  }
  // Must follow the clearing of the root, which would take this icon away too. It's added even
  // when the reward group has no row.
  ShowVipExpIcon(trRoot, vipExp);
}

void ShowVipExpIcon(Handle<Node> root, int vipExp) {
  if (vipExp <= 0) return;
  const auto icon =
      KeAssetManager::Instance().GetAsset<KeUISIconVipExp>(EAssetType::UI, KeDefine::ITEM_ICON_VIPEXP, root);
  if (icon) icon->SetCount(vipExp);
}

void ShowPurchasePolicy(KeUIWindowRef parent) {
  const auto box = KeUIManager::Instance().OpenPopup<KeUIMessageOK>(KeDefine::LONG_MESSAGE_OK, parent);
  if (box) box->DrawMessageBox(GetString(kTextPolicyTitle), GetString(kTextPolicy));
}

}  // namespace kest
