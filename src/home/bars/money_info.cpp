/*
 * Keeps a set of currency counters up to date. Start ties the gold and diamond labels to the
 * user's amounts and the other four to the material store, whose single change signal redraws them
 * together. Which rows are visible is a separate matter: HideAllView clears them, and the labels
 * are written whether their row shows or not.
 */
#include "home/bars/money_info.h"

#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// Finds the first item row of the given type and shows how many of that id the player holds; a
// type without a row shows 0.
void ShowMaterial(Handle<Text> label, ItemMatType type) {
  const auto row = KeTableManager::Instance().ItemMat().Find([&](const auto& each) { return each->Type == type; });
  label->SetText(ToNumberString(row ? KeDataManager::Instance().Material->GetCount(row->Id) : 0));
}

}  // namespace

KEST_REGISTER(KeUIMoneyInfo, Component) {
  KEST_FIELDS(goSilverInfo, goGoldInfo, goJewelInfo, goPvpPointInfo, goDiaTotalInfo, goDiaFreeInfo, goDiaNonFreeInfo,
              goCharPieceTicketInfo);
  KEST_FIELDS(m_txSilverCount, m_txGoldCount, m_txJewCount, m_txPvpPoint, m_txDiaTotalCount, m_txDiaFreeCount,
              m_txDiaNonFreeCount, m_txCharPieceTicketCount);
}

void KeUIMoneyInfo::Start() {
  // The label is captured by value, since the lambda outlives this call.
  const auto follow = [this](const auto& amount, Handle<Text> label) {
    amount.Subscribe(this, [label](std::int64_t value) { label->SetText(ToNumberString(value)); });
  };
  const KeDataManager& data = KeDataManager::Instance();
  // The user's data must be loaded before Start runs, as it is read here without a check.
  follow(data.User->GoldTotal, m_txGoldCount);
  follow(data.User->DiaTotal, m_txDiaTotalCount);
  follow(data.User->DiaPaid, m_txDiaNonFreeCount);
  follow(data.User->DiaFree, m_txDiaFreeCount);
  data.Material->UpdatedAt.Subscribe(this, [this] { UpdateMaterials(); });
}

void KeUIMoneyInfo::UpdateMaterials() {
  ShowMaterial(m_txSilverCount, ItemMatType::RUNE_MEDAL);
  ShowMaterial(m_txJewCount, ItemMatType::JEWEL_TICKET);
  ShowMaterial(m_txPvpPoint, ItemMatType::PVP_POINT);
  ShowMaterial(m_txCharPieceTicketCount, ItemMatType::CHAR_PIECE_TICKET);
}

void KeUIMoneyInfo::HideAllView() {
  for (const Handle<Node> row : {goSilverInfo, goGoldInfo, goJewelInfo, goPvpPointInfo, goDiaTotalInfo, goDiaFreeInfo,
                                 goDiaNonFreeInfo, goCharPieceTicketInfo}) {
    row->SetActive(false);
  }
}

}  // namespace kest
