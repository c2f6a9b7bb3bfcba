/*
 * Lets the player choose how many enchant steps to buy for one piece, shows the stat and the
 * summed cost, and sends the purchase to the server. Init takes the piece and sets the target one
 * step up; OnSetupView reads what the user holds and draws either the step view or the top-level
 * view. CheckCount and CheckMaterial then move m_iPlayCount and m_iNextEnchantID, and
 * UpdateEnchant draws again from those two. The same redraw fills m_ReqMatItemCount, which
 * UsedEnchant compares with the held amounts before OnBtnEnchant sends the request.
 */
#include "items/growth/equip_enchant.h"

#include <algorithm>

#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/growth/material_slots.h"
#include "items/growth/step_costs.h"
#include "net/api_server.h"
#include "protocol/character_item/equip_upgrade.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextUnworn = 2001590;
constexpr int kGoldSlot = 0;
constexpr char kSoundEnchant[] = "Sound/UI/Equip_Enchant";
constexpr char kNone[] = "-";
// The panel is light, so the usual white would not read on it.
constexpr HeldColours kHeldColours{.isShort = Color::FromBytes(251, 75, 75, 255),
                                   .enough = Color::FromBytes(79, 71, 75, 255)};

int PlayerLevel() { return Data().User->Lv.Value(); }

// The step's need of one slot; nothing where the row is short.
int Need(const KeTableItemEquEnctData& row, int slot) {
  // A negative entry counts as 0, so it cannot lower a sum over several steps. With the needs
  // {500, 20}, slots 2 and 3 need 0.
  return slot < row.EnctReq.Count() ? std::max(row.EnctReq[slot], 0) : 0;
}

Handle<Text> QtyOf(const Handle<Node>& slot) {
  const auto qty = slot->Find("Qty");
  return qty ? qty->Get<Text>() : Handle<Text>{};
}

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipEnchant, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_BtnEnchant, m_txCurrEnchant, m_txNextEnchant, m_txOptionStatus, m_txCurrOptionStatus,
              m_txNextOptionStatus, m_txEnchantCount, m_goMat);
  KEST_OPTIONAL_FIELDS(m_trWinRoot, scCountControl);
  KEST_HANDLERS(OnBtnEnchant, Close);
}

Handle<KeUITooltip_ItemEquipEnchant> KeUITooltip_ItemEquipEnchant::Init(Ref<KeEquipItemData> equip,
                                                                        List<Ref<KeEquipItemData>> listEquipChar) {
  ItemEquipTables(equip);
  m_iPlayCount = 1;
  // At the top level the target keeps its old value; nothing here draws it then, because
  // OnSetupView takes the MaxEnchant path.
  if (m_Equip && m_Equip->Enchant < MaxLevel()) m_iNextEnchantID = m_Equip->Enchant + 1;
  m_ListEquipChar = std::move(listEquipChar);
  return Handle<KeUITooltip_ItemEquipEnchant>(this);
}

// Levels count from 1 with one row for each, so the number of rows is also the highest level.
int KeUITooltip_ItemEquipEnchant::MaxLevel() const { return Tables().ItemEquipEnct().Count(); }

int KeUITooltip_ItemEquipEnchant::MaterialId(int slot) const {
  const auto& constants = *KeTableManager::Instance().GameConstant();
  switch (slot) {
    case 1: return constants.ItemEqu_Enct_ItemMat1;
    case 2: return constants.ItemEqu_Enct_ItemMat2;
    case 3: return constants.ItemEqu_Enct_ItemMat3;
    default: return 0;
  }
}

void KeUITooltip_ItemEquipEnchant::OnSetupView() {
  if (!m_Equip || !m_tableItemEquip) return;
  ItemEquipInfo();
  // The held amounts come first, as UpdateEnchant colours the costs by them.
  InvenMatItemCount();
  m_bMaxEnchant = m_Equip->Enchant >= MaxLevel();
  m_bMaxEnchant ? MaxEnchant() : UpdateEnchant();
  m_BtnEnchant->SetActive(!m_bMaxEnchant);
  if (m_trWinRoot) KeTutorialManager::Instance().SetAniWin(m_trWinRoot);
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  KeUIWindow::OnSetupView();
}

void KeUITooltip_ItemEquipEnchant::InvenMatItemCount() {
  m_InvenMatItemCount[kGoldSlot] = Data().User->GoldTotal.Value();
  for (int slot = 1; slot < kSlots; ++slot) m_InvenMatItemCount[slot] = Data().Material->GetCount(MaterialId(slot));
}

void KeUITooltip_ItemEquipEnchant::CheckCount(int count) {
  if (m_bMaxEnchant || count == 0) return;
  // The sign gives the direction and the size gives the steps: -10 becomes ten steps off.
  CheckMaterial(std::abs(count), count > 0);
}

void KeUITooltip_ItemEquipEnchant::CheckMaterial(int n, bool plus) {
  const int enchant = m_Equip->Enchant;
  if (!plus) {
    TakeOffSteps(m_iPlayCount, m_iNextEnchantID, enchant, n);
    return UpdateEnchant();
  }
  // The check starts at the level after the present one, not at the steps newly added, because the
  // held amounts have to cover the whole run up to the target.
  const StepLimit limit =
      AddSteps(m_iPlayCount, m_iNextEnchantID, enchant, n, MaxLevel(), PlayerLevel(), [&](int target) {
        return FirstUnpaidStep(
            enchant + 1, target, m_InvenMatItemCount, [](int step) { return Tables().ItemEquipEnct()[step]; },
            [](const auto& row, int slot) { return Need(row, slot); });
      });
  SayWhyStepsStopped(limit);
  if (limit != StepLimit::Top) UpdateEnchant();
}

// Reads the totals that SetMatCount left, so a new target must be drawn before this answer holds
// for it.
bool KeUITooltip_ItemEquipEnchant::UsedEnchant() const {
  return CanTakeSteps(m_iNextEnchantID, m_InvenMatItemCount, m_ReqMatItemCount);
}

void KeUITooltip_ItemEquipEnchant::OnBtnEnchant() {
  if (m_bMaxEnchant || !UsedEnchant()) return;
  EquipEnchantAsync();
}

Task<> KeUITooltip_ItemEquipEnchant::EquipEnchantAsync() {
  const int wearer = m_Equip->CharId;
  // Taken before the request, so that AfterGrowth gets the wearer's figures from before the
  // upgrade.
  const auto before = ParametersOf(wearer);
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EquipEnchantReq{.equip_idx = m_Equip->Idx, .enchant_count = m_iPlayCount});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSoundEnchant);
  if (!res->char_info) KeUIUtils::DrawLineMsgEquip(GetString(kTextUnworn));
  AfterGrowth(context, before, res->char_info, res->equipProto, res->change_list);
}

// OverEnchantUpgrade counts as extra levels: with BaseStat 100, AddStat 10, levels 3 and an
// over-upgrade of 2, the result is 100 + 10 * 5 = 150.
int KeUITooltip_ItemEquipEnchant::StatAt(int levels) const {
  return m_tableItemEquip->BaseStat + m_tableItemEquip->AddStat * (levels + m_Equip->OverEnchantUpgrade);
}

void KeUITooltip_ItemEquipEnchant::UpdateEnchant() {
  UpdateEnchantInto();
  UpdateMatInfo();
  m_txEnchantCount->SetText(ToNumberString(m_iPlayCount));
}

void KeUITooltip_ItemEquipEnchant::UpdateEnchantInto() {
  m_txCurrEnchant->SetText("+" + std::to_string(m_Equip->Enchant));
  m_txNextEnchant->SetText("+" + std::to_string(m_iNextEnchantID));
  const auto type = m_tableItemEquipType;
  const auto status = type ? Tables().Status()[type->Stat] : nullptr;
  m_txOptionStatus->SetText(status ? GetString(status->Name) : "");
  const int format = status ? status->Format : 0;
  m_txCurrOptionStatus->SetText(KeUIUtils::ConvertFormatString(format, static_cast<float>(StatAt(m_Equip->Enchant))));
  // The target stat is worked out from m_iPlayCount while its label uses m_iNextEnchantID, so the
  // two must move together: from level 4 with a count of 3, the target has to be 7.
  m_txNextOptionStatus->SetText(
      KeUIUtils::ConvertFormatString(format, static_cast<float>(StatAt(m_Equip->Enchant + m_iPlayCount))));
}

void KeUITooltip_ItemEquipEnchant::UpdateMatInfo() {
  const auto row = Tables().ItemEquipEnct()[m_iNextEnchantID];
  if (!row) return;
  // The target level's row decides which slots show; SetMatCount then fills them with the sum over
  // the chosen steps.
  for (int slot = 0; slot < std::min(kSlots, m_goMat.Count()); ++slot) m_goMat[slot]->SetActive(Need(*row, slot) > 0);
  SetMatIcon(*row);
  SetMatCount();
}

// The gold slot keeps its own icon; the three materials never change places.
void KeUITooltip_ItemEquipEnchant::SetMatIcon(const KeTableItemEquEnctData& row) {
  for (int slot = 1; slot < std::min(kSlots, m_goMat.Count()); ++slot) {
    if (Need(row, slot) > 0) ShowMaterial(this, m_goMat[slot], MaterialId(slot));
  }
}

void KeUITooltip_ItemEquipEnchant::SetMatCount() {
  // Adds up the rows from the next level to the target. From level 4 to 7 with gold needs of 100,
  // 200 and 300 in rows 5, 6 and 7, the gold total is 600. The totals cover all kSlots, even when
  // the panel has fewer nodes.
  m_ReqMatItemCount = SumOfSteps<kSlots>(
      m_Equip->Enchant + 1, m_iNextEnchantID, [](int step) { return Tables().ItemEquipEnct()[step]; },
      [](const auto& row, int slot) { return Need(row, slot); });
  for (int slot = 0; slot < std::min(kSlots, m_goMat.Count()); ++slot) {
    const std::int64_t held = m_InvenMatItemCount[slot];
    const std::int64_t needed = m_ReqMatItemCount[slot];
    if (const auto qty = ShowHeldOfNeeded(m_goMat[slot], held, needed)) TextColor(qty, held, needed);
  }
}

void KeUITooltip_ItemEquipEnchant::TextColor(const Handle<Text>& text, std::int64_t held, std::int64_t needed) {
  ColourHeld(text, held, needed, kHeldColours);
}

void KeUITooltip_ItemEquipEnchant::MaxEnchant() {
  // There is no next row at the top, so the row of the level reached supplies the icons, with a
  // dash in place of each amount.
  MaxMatInfo(m_Equip->Enchant);
  m_txCurrEnchant->SetText(std::to_string(m_Equip->Enchant));
  m_txNextEnchant->SetText(kNone);
  m_txCurrOptionStatus->SetText(ToNumberString(StatAt(m_Equip->Enchant)));
  m_txNextOptionStatus->SetText(kNone);
}

void KeUITooltip_ItemEquipEnchant::MaxMatInfo(int level) {
  const auto row = Tables().ItemEquipEnct()[level];
  if (!row) return;
  for (int slot = 0; slot < std::min(kSlots, m_goMat.Count()); ++slot) {
    const bool shown = Need(*row, slot) > 0;
    m_goMat[slot]->SetActive(shown);
    if (const auto qty = QtyOf(m_goMat[slot]); shown && qty) qty->SetText(kNone);
  }
  SetMatIcon(*row);
}

}  // namespace kest
