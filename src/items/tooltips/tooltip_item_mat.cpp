/*
 * Shows one stack of materials and leads on to the windows that use, compose or sell it.
 * SetTooltip takes in the stack, its count and its table row, and the button handlers then choose
 * by the row's type. A use either closes the tooltip and opens another window in its place through
 * OpenInstead, or, for random boxes, sends a request from here, applies the changes and shows the
 * rewards. When items change, Refresh reads the held stack again. A second, simpler window
 * describes a table row without any stack and lists its shortcuts.
 */
#include "items/tooltips/tooltip_item_mat.h"

#include "assets/asset_manager.h"
#include "content/arena/pvp_ticket_refill.h"
#include "content/attr_dungeon/attr_ticket_refill.h"
#include "content/hunt/boss_ticket_refill.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/base/enum.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/guide/short_cut_item.h"
#include "items/icons/icon_stacks.h"
#include "items/inventory/bag_rewards.h"
#include "items/inventory/inven_main.h"
#include "items/inventory/item_box.h"
#include "items/inventory/item_compose.h"
#include "items/inventory/item_sell.h"
#include "net/api_server.h"
#include "protocol/character_item/inventory.h"
#include "shop/vip/vip_ticket_use.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIPvpTicketRefill;
class KeUIAttrTicketRefill;
class KeUIVipTicketUse;

namespace {

constexpr int kTextOpenCount = 2000298;
constexpr int kTextTooFew = 2000120;
constexpr int kTextUseGacha = 2000983;
constexpr int kTextUseOther = 2000463;
constexpr int kTextNeedKey = 2002161;
// The batch of the second button; its label and its request both use this number, so they stay in
// step.
constexpr int kBoxesAtOnce = 10;
constexpr char kVipTicketUse[] = "Vip/PopUp_Vip_TicketUse";

}  // namespace

KEST_REGISTER(KeUITooltip_ItemMat, KeUIWindow) {
  KEST_FIELDS(m_txItemName, m_txItemDesc, m_txUseDesc, m_trIconPos, m_usedFuncBtn, btnSell, btnCompose, m_txRwdCount);
  KEST_HANDLERS(OnBtnUsedFunc1, OnBtnUsedFunc2, OnBtnSell, OnBtnCompose, Close);
}

void OpenMaterialTooltip(Ref<KeMaterialItemData> stack) {
  if (!stack) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemMat>(
      KeDefine::UI_TOOLTIP_ITEM_MAT, KeUIManager::Instance().WindowOf<KeUIInvenMain>());
  if (tooltip) tooltip->SetTooltip(stack);
}

// The stack must not be null, since its count and id are read without a test. Refresh calls this
// again on an open window, so every step has to bear being repeated.
void KeUITooltip_ItemMat::SetTooltip(Ref<KeMaterialItemData> materialProto) {
  if (m_IconMat) m_IconMat->PutAsset();
  m_IconMat = KeUIUtils::CreateItemCell<KeUISIconItemMat>(m_trIconPos, KeDefine::ITEM_ICON_MAT);
  if (m_IconMat) {
    m_IconMat->SetItemMat(materialProto);
    m_IconMat->SetSubInfoActive(false);
  }
  // A plain copy of the count, only as fresh as the last call; the button handlers rely on Refresh
  // to renew it.
  m_iCount = materialProto->Count.Value();
  m_ItemMatData = materialProto;
  m_tableItemMat = Tables().ItemMat()[materialProto->Id];
  // Composing is decided by the item's function in the table and not by its type, so it can go
  // together with any type.
  m_canCompose = Tables().ItemMat().GetItemMatFunc(materialProto->Id) == ItemMatFunc::Compose;
  if (!m_tableItemMat) return;
  m_txItemName->SetText(GetString(m_tableItemMat->Name));
  m_txItemDesc->SetText(GetString(m_tableItemMat->Desc));
  m_txUseDesc->SetText(GetString(m_tableItemMat->Type == ItemMatType::GACHA_TICKET ? kTextUseGacha : kTextUseOther));
  SetUseFuncBtn();
}

void KeUITooltip_ItemMat::OnStart() {
  KeUIWindow::OnStart();
  // Keeps the count right while the tooltip stays open and the stack changes elsewhere.
  RefreshOn(Data().Events->ItemsChanged);
}

void KeUITooltip_ItemMat::Refresh() {
  if (!m_tableItemMat) return;
  if (const auto held = Data().Material->Get(m_tableItemMat->Id)) return SetTooltip(held);
  // The last one is gone but the window stays, with its row and texts. A null stack makes the sell
  // button do nothing, and a count of 0 stops fast tickets and random boxes.
  m_ItemMatData = nullptr;
  m_iCount = 0;
  if (m_IconMat) m_IconMat->SetCount(0);
}

void KeUITooltip_ItemMat::SetUseFuncBtn() {
  const ItemMatType type = m_tableItemMat->Type;
  if (type == ItemMatType::RAND_BOX && m_txRwdCount.Count() >= 2) {
    m_txRwdCount[0]->SetText(GetString(kTextOpenCount, 1));
    // With 7 boxes this label shows the kTextTooFew text; from 10 on it shows the batch size.
    m_txRwdCount[1]->SetText(m_iCount >= kBoxesAtOnce ? GetString(kTextOpenCount, kBoxesAtOnce)
                                                      : GetString(kTextTooFew));
  }
  // Button groups are matched by node name against the name of the enum value, so renaming either
  // one breaks the link.
  const std::string name = EnumName(type);
  bool matched = false;
  for (const auto& group : m_usedFuncBtn) {
    const bool isIt = group->Name() == name;
    group->SetActive(isIt);
    matched = matched || isIt;
  }
  // A type without a group of its own falls back to the first group, so some button is still
  // shown.
  if (!matched && !m_usedFuncBtn.empty()) m_usedFuncBtn[0]->SetActive(true);
  btnSell->SetActive(m_tableItemMat->IsSell);
  btnCompose->SetActive(m_canCompose);
}

Handle<KeUIWindow> KeUITooltip_ItemMat::OpenInstead(std::string_view path) {
  // Closing comes before the screen check, so a null result means that the tooltip is gone and
  // nothing took its place. Callers must take what they need from the members before calling this.
  Close();
  if (!KeUIUtils::RequireScreen(path)) return nullptr;
  const auto window = KeUIManager::Instance().OpenPopup(path);
  if (window) window->Options = EUIWindowOption::ExclusiveInLayer;
  return window;
}

void KeUITooltip_ItemMat::OnBtnUsedFunc1() {
  if (!m_tableItemMat) return;
  // Composing wins over the type, so the switch below is not reached for an item that can be
  // composed.
  if (m_canCompose) return OnBtnCompose();
  // Held in a local because OpenInstead closes this window before Init is given the row.
  const auto row = m_tableItemMat;
  switch (row->Type) {
    case ItemMatType::FAST_TICKET:
      // With no tickets left, the tap does nothing and the tooltip stays open.
      if (m_iCount != 0) OpenInstead(KeDefine::UI_FAST_BATTLE);
      return;
    // Both tickets share one refill window, and the second argument tells it which of them was
    // used.
    case ItemMatType::PARTY_RAID_TICKET:
    case ItemMatType::BOSS_TICKET:
      if (const auto refill = OpenInstead(KeDefine::UI_HUNT_BOSSTICKET_REFILL).As<KeUISHuntBossTicketRefill>()) {
        refill->Init(row, row->Type == ItemMatType::PARTY_RAID_TICKET);
      }
      return;
    case ItemMatType::PVP_TICKET:
      if (const auto refill = OpenInstead(KeUIPvpTicketRefill::kPath).As<KeUIPvpTicketRefill>()) refill->Init(row);
      return;
    case ItemMatType::DAY_DUNGEON_TICKET:
      if (const auto refill = OpenInstead(KeDefine::UI_ATTR_ATTRTICKET_REFILL).As<KeUIAttrTicketRefill>()) {
        refill->Init(row);
      }
      return;
    case ItemMatType::VIP_EXP_BOX:
      if (const auto use = OpenInstead(kVipTicketUse).As<KeUIVipTicketUse>()) use->Init(row);
      return;
    // No window replaces the tooltip here; it stays open until the request succeeds.
    case ItemMatType::RAND_BOX: return CheckRandReward(1);
    case ItemMatType::SELECT_BOX:
      if (const auto box = OpenInstead(KeDefine::UI_SELECT_REWARD).As<KeUIItemSelectOpenBox>()) box->Init(row);
      return;
    default: return Close();
  }
}

void KeUITooltip_ItemMat::OnBtnUsedFunc2() {
  // Only random boxes have a second use; for other types this button just closes the tooltip.
  if (m_tableItemMat && m_tableItemMat->Type == ItemMatType::RAND_BOX) return CheckRandReward(kBoxesAtOnce);
  Close();
}

void KeUITooltip_ItemMat::OnBtnCompose() {
  const auto row = m_tableItemMat;
  if (!row) return;
  if (const auto compose = OpenInstead(KeDefine::UI_ITEM_MAT_COMPOSE).As<KeUIItemMatCompose>()) compose->Init(row);
}

void KeUITooltip_ItemMat::OnBtnSell() {
  // Taken before OpenInstead closes the window. It is null once Refresh has found the stack used
  // up.
  const auto stack = m_ItemMatData;
  if (!stack) return;
  if (const auto sell = OpenInstead(KeDefine::UI_ITEM_SELL_MATERIAL).As<KeUIItemSellMaterial>()) sell->Init(stack);
}

// A box that needs a key opens only as many as there are keys.
void KeUITooltip_ItemMat::CheckRandReward(int iRwdCount) {
  int count = std::min(m_iCount, iRwdCount);
  // A second parameter is the material id of the key; a box with fewer parameters needs none. With
  // 12 boxes, a batch of 10 and 4 keys, the count is first 10 and then 4.
  if (m_tableItemMat->Param.Count() > 1) {
    const int key = m_tableItemMat->Param[1];
    const int keys = Data().Material->GetCount(key);
    if (keys < 1)
      return KeUIUtils::DrawLineMsg(GetString(kTextNeedKey, KeUIUtils::GetItemName(RwdType::Material, key)));
    count = std::min(count, keys);
  }
  // Reached with 0 when the boxes have run out, so no empty request is sent.
  if (count < 1) return;
  UseMatRandRewardAsync(m_tableItemMat->Id, count);
}

// The id and count are passed by value, so nothing after the wait has to read them from a window
// that may have closed.
Task<> KeUITooltip_ItemMat::UseMatRandRewardAsync(int materialId, int count) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, RandBoxOpenReq{.item_mat_id = materialId, .count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Applied whether or not the tooltip is still open, because the boxes have already been opened
  // by the time a success arrives.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  // Only closing depends on the window still being there; the rewards are shown in either case.
  if (context.IsValid()) Close();
  ShowBagRewards(changes);
}

KEST_REGISTER(KeUITooltip_ItemMethod, KeUIWindow) {
  KEST_FIELDS(m_txName, m_txDesc, m_txDesc2, m_trIconPos, m_trItemRoot);
  KEST_HANDLERS(Close);
}

void KeUITooltip_ItemMethod::OnStart() {
  KeUIWindow::OnStart();
  // SetShortCutItem only adds rows under this node, so they are cleared on closing and do not
  // linger there.
  OnCloseAsObservable().Subscribe(this, [this] { KeAssetManager::Instance().PutAssetChild(m_trItemRoot); });
}

// Gives back the earlier icon before making another. The result can be null, which is why both
// callers test it.
Handle<KeUISIconItemMat> KeUITooltip_ItemMethod::NewIcon() {
  if (m_IconMat) m_IconMat->PutAsset();
  m_IconMat = KeUIUtils::CreateItemCell<KeUISIconItemMat>(m_trIconPos, KeDefine::ITEM_ICON_MAT);
  return m_IconMat;
}

void KeUITooltip_ItemMethod::SetTooltip(Ref<KeTableItemMethodData> itemInfo, int param2) {
  m_ItemInfo = itemInfo;
  if (const auto icon = NewIcon()) {
    icon->SetItemMat(itemInfo);
    icon->SetSubInfoActive(false);
  }
  m_txName->SetText(GetString(itemInfo->Name));
  m_txDesc->SetText(GetString(itemInfo->Desc));
  SetShortCutItem(param2);
}

// Leaves the name and description alone; the caller fills them with SetTitle and SetDesc. Without
// piece data the new icon stays unfilled, while the shortcuts still come from the item row.
void KeUITooltip_ItemMethod::SetCharPieceTooltip(Ref<KeTableItemMethodData> itemInfo,
                                                 Ref<KeTableItemPieceCharData> pieceData) {
  m_ItemInfo = itemInfo;
  if (const auto icon = NewIcon(); icon && pieceData) {
    icon->SetItemMat(pieceData);
    icon->SetSubInfoActive(false);
  }
  SetShortCutItem(0);
}

void KeUITooltip_ItemMethod::SetTitle(const std::string& title) { m_txName->SetText(title); }
void KeUITooltip_ItemMethod::SetDesc(const std::string& desc) { m_txDesc->SetText(desc); }

// Reads m_ItemInfo without a test, so both tooltip setters store the row before they call this.
void KeUITooltip_ItemMethod::SetShortCutItem(int param) {
  bool any = false;
  for (const int id :
       {m_ItemInfo->ShortCutID1, m_ItemInfo->ShortCutID2, m_ItemInfo->ShortCutID3, m_ItemInfo->ShortCutID4}) {
    // An id of 0 is an unused slot. Ids 12, 0, 7, 0 give two rows, 12 and then 7, each with the
    // same parameter.
    if (id == 0) continue;
    any = true;
    if (const auto row = KeUIUtils::CreateItemCell<KeUIShortCutItem>(m_trItemRoot, KeDefine::UI_SHORTCUT_ITEM)) {
      row->InitShortcut(id, param);
    }
  }
  // The second description replaces the list only when all four ids are 0. A row that could not be
  // created still counts as a shortcut and leaves this text empty.
  m_txDesc2->SetText(any ? "" : GetString(m_ItemInfo->Desc2));
}

}  // namespace kest
