/*
 * Draws the cells of the jewel windows and turns their buttons into server requests. A socket cell
 * is given its piece by SetEquip and its state by InitJewelSlot, and shows a price, an empty
 * socket or a jewel accordingly. When a request succeeds, the answer goes through ApplyJewelChange
 * into the player's data first, and the windows are dealt with after that: the jewel list is
 * closed, or the owning tooltip is handed the updated piece. The price of a locked socket follows
 * the player's holdings through subscriptions that last until the cell is unloaded.
 */
#include "items/tooltips/jewel_slots.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/growth/equip_jewel.h"
#include "items/growth/jewel_compose.h"
#include "items/icons/icon_stacks.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "items/tooltips/tooltip_item_equip_base.h"
#include "net/api_server.h"
#include "protocol/character_item/jewel.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextJewelOption = 2000132;
constexpr int kTextSocketOption = 2000140;
constexpr int kTextTooFew = 2000123;
constexpr int kTextOpenInOrder = 2000150;
constexpr int kTextOpenAsk = 2000151;
constexpr int kTextOpenTitle = 2000259;
constexpr int kTextCannotCompose = 2000305;
constexpr int kTextGold = 2000413;
constexpr char kSoundInsert[] = "Sound/UI/Jewel_Insert";
constexpr char kSoundSlot[] = "Sound/UI/Jewel_Slot";
constexpr char kSoundRemove[] = "Sound/UI/Jewel_Remove";
constexpr Color kAffordable = Color::FromBytes(79, 71, 75, 255);
constexpr Color kUnaffordable = Color::FromBytes(190, 55, 52, 255);

// The jewel's type leads to a status row, which gives the stat's name and number format. If either
// row is missing the name is empty and the format falls back to 0, so a gap in the tables costs a
// label and not a crash.
std::string OptionOf(int textId, const KeTableItemJewelData& jewel) {
  const auto type = Tables().ItemJewelType()[jewel.Type];
  const auto status = type ? Tables().Status()[type->Stat] : nullptr;
  const std::string name = status ? GetString(status->Name) : "";
  return GetString(textId, name, KeUIUtils::ConvertFormatString(status ? status->Format : 0, jewel.StatVal));
}

}  // namespace

KEST_REGISTER(KeUISTooltip_ItemEquipJewel, KeAssetUI) {
  KEST_FIELDS(m_trIconPos, m_txName, m_txOpt);
  KEST_HANDLERS(OnBtnEquJewel);
}
KEST_REGISTER(KeUISTooltip_ItemEquipJewelSlot, KeAssetUI) {
  KEST_FIELDS(m_goLock, m_imgReqImage, m_txReqCount, m_goEmpty, m_goEquipJewel, m_trJewelRoot, m_txJewelName,
              m_txJewelOpt);
  KEST_HANDLERS(OnBtnOpenSlot, OnBtnJewelEquip, OnBtnJewelUnEquip, OnBtnJewelCompose);
}

// The order matters: the item changes go in first, then the piece, then the character. A null
// piece gives a null result, and a null charInfo, as when a socket is opened, leaves the character
// alone.
Ref<KeEquipItemData> ApplyJewelChange(Ref<EquipProto> equip, Ref<CharProto> charInfo,
                                      const List<Ref<ItemChangeBaseProto>>& changes, bool tellsStats) {
  KeUserDataChangeset::New(changes)->Apply();
  const auto updated = equip ? Data().Equip->Update(equip) : nullptr;
  if (charInfo) {
    // The old parameters have to be read before UpdateChar puts the new ones in, or the message
    // would have nothing to compare.
    const auto before = tellsStats ? KeUITooltip_ItemEquipBase::ParametersOf(charInfo->char_id) : nullptr;
    if (before) KeUIUtils::DrawLineMsg_CharParameter(before, charInfo->char_param, false);
    Data().UpdateChar(charInfo);
  }
  return updated;
}

// For example, with a piece type that allows 1, 2 and 3 and sockets holding jewels of types 1,
// none and 3, socket 2 gets 2 and 3: type 1 is taken by socket 0, and the socket asked about is
// passed over. A piece without table rows allows nothing.
List<int> AllowedJewelTypes(const KeEquipItemData& equip, int slot) {
  const auto row = Tables().ItemEquip()[equip.Id];
  const auto type = row ? Tables().ItemEquipType()[row->Type] : nullptr;
  if (!type) return {};
  List<int> allowed = type->EquJewelType;
  for (int i = 0; i < equip.Jewels.Count(); ++i) {
    // The socket's own jewel does not count against it, so it can be swapped for another of the
    // same type. An id of 0 is an empty socket.
    const auto jewel = i != slot && equip.Jewels[i] > 0 ? Tables().ItemJewel()[equip.Jewels[i]] : nullptr;
    if (jewel) std::erase(allowed, jewel->Type);
  }
  return allowed;
}

// Keeps what the button will send later: the jewel, the piece and the socket. A jewel that is null
// or has no table row blanks both texts, so a cell that is used again does not keep the words of
// its last jewel.
void KeUISTooltip_ItemEquipJewel::SetIcon(Ref<KeJewelItemData> jewel, Ref<KeEquipItemData> equip, int iSlot) {
  m_Jewel = jewel;
  m_Equip = equip;
  m_iSlot = iSlot;
  KeAssetManager::Instance().PutAssetChild(m_trIconPos);
  if (const auto icon = KeUIUtils::CreateItemCell<KeUISIconItemJewel>(m_trIconPos, KeDefine::ITEM_ICON_JEWEL)) {
    icon->SetItemJewel(jewel);
    icon->SetSubInfoActive(false);
  }
  const auto row = jewel ? Tables().ItemJewel()[jewel->Id] : nullptr;
  m_txName->SetText(row ? GetString(row->Name) : "");
  m_txOpt->SetText(row ? OptionOf(kTextJewelOption, *row) : "");
}

void KeUISTooltip_ItemEquipJewel::OnBtnEquJewel() {
  if (m_Jewel && m_Equip) EquipAsync(m_Equip->Idx, m_Jewel->Id, m_iSlot);
}

// The arguments are taken by value because the coroutine goes on after its caller has returned.
// Nothing of the cell itself is used after the wait, so there is no check here that its window is
// still open.
Task<> KeUISTooltip_ItemEquipJewel::EquipAsync(std::string equipIdx, int jewelId, int slot) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()), JewelEquipReq{.equip_idx = equipIdx, .jewel_id = jewelId, .slot_index = slot});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSoundInsert);
  ApplyJewelChange(res->equipProto, res->char_info, res->change_list, true);
  KeUIManager::Instance().CloseIfOpen<KeUITooltip_ItemEquipJewelList>();
}

void KeUISTooltip_ItemEquipJewelSlot::InitJewelSlot(JewelSlot jewelSlot, Handle<KeUITooltip_ItemEquipJewel> owner) {
  m_UITooltip_ItemEquJewel = owner;
  m_JewelSlot = jewelSlot;
  m_iSlot = jewelSlot.m_iSlot;
  // Sockets count from 0 and the rows of the table from 1, so socket 0 is priced by row 1 and
  // socket 3 by row 4.
  m_tableJewelSlot = Tables().ItemJewelSlot()[m_iSlot + 1];
  m_goLock->SetActive(jewelSlot.m_EJewelState == EJewelState::Lock);
  m_goEmpty->SetActive(jewelSlot.m_EJewelState == EJewelState::Empty);
  m_goEquipJewel->SetActive(jewelSlot.m_EJewelState == EJewelState::EquipJewel);
  if (jewelSlot.m_EJewelState == EJewelState::EquipJewel) ShowJewel();
  if (jewelSlot.m_EJewelState == EJewelState::Lock) ShowCost();
}

void KeUISTooltip_ItemEquipJewelSlot::ShowJewel() {
  m_tableItemJewel = Tables().ItemJewel()[m_JewelSlot.m_iJewelID];
  if (!m_tableItemJewel) return;
  m_txJewelName->SetText(GetString(m_tableItemJewel->Name));
  m_txJewelOpt->SetText(OptionOf(kTextSocketOption, *m_tableItemJewel));
  // The cell may be laid out more than once, so the icon of the last time is put back before
  // another is made.
  if (m_IconJewel) m_IconJewel->PutAsset();
  m_IconJewel = KeUIUtils::CreateItemCell<KeUISIconItemJewel>(m_trJewelRoot, KeDefine::ITEM_ICON_JEWEL);
  if (!m_IconJewel) return;
  m_IconJewel->SetItemJewel(m_tableItemJewel, -1);
  m_IconJewel->SetSubInfoActive(false);
}

void KeUISTooltip_ItemEquipJewelSlot::ShowCost() {
  if (!m_tableJewelSlot) return;
  m_txReqCount->SetText(ToNumberString(m_tableJewelSlot->ReqCnt));
  KeUIUtils::SetTableItemImage(m_tableJewelSlot->CostType, m_tableJewelSlot->CostItem, m_imgReqImage);
  // Drops the subscriptions of an earlier layout; otherwise each new one would add two more that
  // do the same work.
  m_costWatch.Clear();
  Data().User->GoldPaid.AsObservable().Subscribe(this, [this](auto) { ColourCost(); }).AddTo(m_costWatch);
  Data().Material->UpdatedAt.AsObservable().Subscribe(this, [this](auto) { ColourCost(); }).AddTo(m_costWatch);
}

// Having exactly the price is enough: for a price of 100, a stock of 100 is affordable and 99 is
// not. A cost that is neither material nor gold keeps the colour it has.
void KeUISTooltip_ItemEquipJewelSlot::ColourCost() {
  if (!m_tableJewelSlot) return;
  const auto& cost = *m_tableJewelSlot;
  if (cost.CostType == CostType::Material) {
    m_txReqCount->SetColor(Data().Material->GetCount(cost.CostItem) >= cost.ReqCnt ? kAffordable : kUnaffordable);
  } else if (cost.CostType == CostType::Gold) {
    m_txReqCount->SetColor(Data().User->GoldTotal.Value() >= cost.ReqCnt ? kAffordable : kUnaffordable);
  }
}

// The callbacks hold a pointer to this cell, so they must end when it is unloaded.
void KeUISTooltip_ItemEquipJewelSlot::OnUnload() {
  KeAssetUI::OnUnload();
  m_costWatch.Clear();
}

// Reads the price row without a check, so the caller has to make sure that there is one. The name
// is filled in even when the answer is false, and a cost of another type counts as payable and
// leaves the name as it came.
bool KeUISTooltip_ItemEquipJewelSlot::CanPay(std::string& costName) const {
  const auto& cost = *m_tableJewelSlot;
  bool enough = true;
  if (cost.CostType == CostType::Material) {
    enough = Data().Material->GetCount(cost.CostItem) >= cost.ReqCnt;
    const auto row = Tables().ItemMat()[cost.CostItem];
    costName = row ? GetString(row->Name) : "";
  } else if (cost.CostType == CostType::Gold) {
    enough = Data().User->GoldTotal.Value() >= cost.ReqCnt;
    costName = GetString(kTextGold);
  }
  if (!enough) KeUIUtils::DrawLineMsg(GetString(kTextTooFew));
  return enough;
}

// Only the next socket in order opens; the server picks it.
void KeUISTooltip_ItemEquipJewelSlot::OnBtnOpenSlot() {
  if (!m_Equip || !m_tableJewelSlot) return;
  // The list has an entry for each open socket, so its length is the index of the next one to
  // open. With two open, socket 2 passes and socket 3 is told to wait its turn.
  if (m_Equip->Jewels.Count() < m_iSlot) return KeUIUtils::DrawLineMsg(GetString(kTextOpenInOrder));
  std::string costName;
  if (!CanPay(costName)) return;
  // The piece's idx is copied when the question is asked, so the request is for that piece even if
  // the cell has been given another one by the time the player answers.
  KeUIUtils::DrawMessageBox(GetString(kTextOpenTitle),
                            GetString(kTextOpenAsk, costName, ToNumberString(m_tableJewelSlot->ReqCnt)),
                            EMessageBox::Ok_Cancel, Guarded([this, idx = m_Equip->Idx] { OpenSlotAsync(idx); }));
}

Task<> KeUISTooltip_ItemEquipJewelSlot::OpenSlotAsync(std::string equipIdx) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(m_UITooltip_ItemEquJewel, JewelSlotOpenReq{.equip_idx = equipIdx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Opening a socket changes no stats, so no character is passed on. This has to stay above the
  // validity check, which would otherwise drop a change already paid for.
  const auto updated = ApplyJewelChange(res->equipProto, nullptr, res->change_list, false);
  // From here on the cell's own members are used, so it stops if its window did not outlast the
  // wait.
  if (!context.IsValid()) co_return;
  KeSoundManager::PlayUI(kSoundSlot);
  if (m_UITooltip_ItemEquJewel) m_UITooltip_ItemEquJewel->UpdateOnJewelSlotOpen(updated);
}

void KeUISTooltip_ItemEquipJewelSlot::OnBtnJewelEquip() {
  // Only a locked socket is turned away. A filled one goes on to the list as well, where the
  // choice replaces its jewel.
  if (m_JewelSlot.m_EJewelState == EJewelState::Lock || !m_Equip) return;
  if (!KeUIUtils::RequireScreen(KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWELLIST)) return;
  if (const auto list = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemEquipJewelList>(
          KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWELLIST, m_UITooltip_ItemEquJewel)) {
    list->SetEquJewelList(AllowedJewelTypes(*m_Equip, m_iSlot), m_Equip, m_iSlot);
  }
}

void KeUISTooltip_ItemEquipJewelSlot::OnBtnJewelUnEquip() {
  if (m_JewelSlot.m_EJewelState == EJewelState::EquipJewel && m_Equip) UnequipAsync(m_Equip->Idx, m_iSlot);
}

Task<> KeUISTooltip_ItemEquipJewelSlot::UnequipAsync(std::string equipIdx, int slot) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      m_UITooltip_ItemEquJewel, JewelUnequipReq{.equip_idx = equipIdx, .slot_index = slot});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto updated = ApplyJewelChange(res->equipProto, res->char_info, res->change_list, false);
  if (!context.IsValid()) co_return;
  KeSoundManager::PlayUI(kSoundRemove);
  if (m_UITooltip_ItemEquJewel) m_UITooltip_ItemEquJewel->UpdateOnJewelUnequip(updated);
}

void KeUISTooltip_ItemEquipJewelSlot::OnBtnJewelCompose() {
  // The row is set by ShowJewel, so a cell that has never shown a jewel has nothing to compose. A
  // CompJewel of 0 means that the jewel makes no further one.
  if (!m_tableItemJewel) return;
  if (m_tableItemJewel->CompJewel == 0) return KeUIUtils::DrawLineMsg(GetString(kTextCannotCompose));
  if (!KeUIUtils::RequireScreen(KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWELCOMPOSE)) return;
  if (const auto compose = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemEquipJewelCompose>(
          KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWELCOMPOSE, m_UITooltip_ItemEquJewel)) {
    compose->Init(m_tableItemJewel, nullptr, m_Equip, EJewelComposeType::EquipTooltip);
  }
}

}  // namespace kest
