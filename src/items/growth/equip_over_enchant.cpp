/*
 * Lets the player pick how many over-enchant tries to spend at once, previews their cost and stat,
 * and sends them to the server. Init reads the limits and starts at one try, then OnSetupView
 * counts what is held and draws either the normal or the maxed view. Count changes go through
 * CheckMaterial, which moves m_iPlayCount and m_iNextOverEnchantID together and redraws. That
 * redraw also refreshes m_ReqMatItemCount, which UsedOverEnchant reads before anything is sent, so
 * a count must not change without it.
 */
#include "items/growth/equip_over_enchant.h"

#include <algorithm>

#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/utils/color_utils.h"
#include "core/utils/number_extensions.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/growth/equip_over_enchant_reset.h"
#include "items/growth/material_slots.h"
#include "items/growth/step_costs.h"
#include "net/api_server.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/core/equip.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTriesLeft = 2002111;
constexpr int kTextNothingToReset = 2004523;
constexpr int kTextBonus = 2000732;
constexpr int kTextNoGain = 2004530;
constexpr char kNone[] = "-";
constexpr char kSoundOverEnchant[] = "Sound/UI/Equip_Enchant";
constexpr char kShortColour[] = "F86863";
// The panel is light, so the usual white would not read on it.
constexpr Color kEnough = Color::FromBytes(79, 71, 75, 255);

const KeTableGameConstData& Constants() { return *KeTableManager::Instance().GameConstant(); }

// A row with fewer entries than slots, or with a negative entry, counts as needing nothing for
// that slot.
int Need(const KeTableItemEquOverEnctData& row, int slot) {
  return slot < row.OverEnctReq.Count() ? std::max(row.OverEnctReq[slot], 0) : 0;
}

// Gives an empty handle when the slot has no such child, so callers have to test the result.
Handle<Text> QtyOf(const Handle<Node>& slot) {
  const auto qty = slot->Find("Qty");
  return qty ? qty->Get<Text>() : Handle<Text>{};
}

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipOverEnchant, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_BtnOverEnchant, m_txCurrOverEnchant, m_txNextOverEnchant, m_txOptionStatus, m_txCurrOptionStatus,
              m_txNextOptionStatus, m_txOverEnchantCount, m_txOverEnchantCurrentCount, m_goMat, animOverEnchant,
              txEffectCount);
  // These two may be left unset in the layout, which is why OnSetupView tests them before use.
  KEST_OPTIONAL_FIELDS(m_trWinRoot, scCountControl);
  KEST_HANDLERS(OnBtnOverEnchant, OnBtnReset, Close);
}

Handle<KeUITooltip_ItemEquipOverEnchant> KeUITooltip_ItemEquipOverEnchant::Init(
    Ref<KeEquipItemData> equip, List<Ref<KeEquipItemData>> listEquipChar) {
  ItemEquipTables(equip);
  m_iPlayCount = 1;
  // Both limits have to be read before the checks below and before TriesLeft, which subtracts from
  // maxCnt.
  maxCnt = Constants().OverEnct_TryMax;
  maxValue = Constants().OverEnct_EnctMax;
  m_ListEquipChar = std::move(listEquipChar);
  if (!m_Equip) return Handle<KeUITooltip_ItemEquipOverEnchant>(this);
  // The target step is the number of tries spent plus those chosen. With 3 of 10 spent it starts
  // at 4, and 7 tries are left. Running out of tries or reaching the highest bonus each ends this.
  if (m_Equip->OverEnchantCount < maxCnt && m_Equip->OverEnchantUpgrade < maxValue) {
    m_iNextOverEnchantID = m_Equip->OverEnchantCount + 1;
  }
  m_txOverEnchantCurrentCount->SetText(GetString(kTextTriesLeft, std::to_string(TriesLeft()), std::to_string(maxCnt)));
  return Handle<KeUITooltip_ItemEquipOverEnchant>(this);
}

// Slot 0 is gold and has no item id. Slots 1 to 3 map to materials C, B and A in that order, and
// OverEnctReq is read with the same slot numbers.
int KeUITooltip_ItemEquipOverEnchant::MaterialId(int slot) const {
  switch (slot) {
    case 1: return Constants().OverEnct_ItemMatC;
    case 2: return Constants().OverEnct_ItemMatB;
    case 3: return Constants().OverEnct_ItemMatA;
    default: return 0;
  }
}

int KeUITooltip_ItemEquipOverEnchant::TriesLeft() const { return maxCnt - m_Equip->OverEnchantCount; }

void KeUITooltip_ItemEquipOverEnchant::OnSetupView() {
  if (!m_Equip || !m_tableItemEquip) return;
  ItemEquipInfo();
  // Has to come before the drawing below, which compares these amounts with the needed ones.
  InvenMatItemCount();
  m_bMaxOverEnchant = m_Equip->OverEnchantCount >= maxCnt || m_Equip->OverEnchantUpgrade >= maxValue;
  m_bMaxOverEnchant ? MaxOverEnchant() : UpdateOverEnchant();
  if (const auto button = m_BtnOverEnchant->Get<Button>()) button->SetInteractable(!m_bMaxOverEnchant);
  // MaxOverEnchant does not write the count text, so the dash is set here.
  if (m_bMaxOverEnchant) m_txOverEnchantCount->SetText(kNone);
  if (m_trWinRoot) KeTutorialManager::Instance().SetAniWin(m_trWinRoot);
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  KeUIWindow::OnSetupView();
}

// The amounts are taken once per setup; changing the count afterwards works with the same figures.
void KeUITooltip_ItemEquipOverEnchant::InvenMatItemCount() {
  m_InvenMatItemCount[0] = Data().User->GoldTotal.Value();
  for (int slot = 1; slot < kSlots; ++slot) m_InvenMatItemCount[slot] = Data().Material->GetCount(MaterialId(slot));
}

// The sign gives the direction and the size gives the number of steps: -5 takes five tries off, 5
// adds five.
void KeUITooltip_ItemEquipOverEnchant::CheckCount(int count) {
  if (m_bMaxOverEnchant || count == 0) return;
  CheckMaterial(std::abs(count), count > 0);
}

void KeUITooltip_ItemEquipOverEnchant::CheckMaterial(int n, bool plus) {
  const int spent = m_Equip->OverEnchantCount;
  if (!plus) {
    TakeOffSteps(m_iPlayCount, m_iNextOverEnchantID, spent, n);
    return UpdateOverEnchant();
  }
  // Past the last try the count stops there; what cannot be paid shows in colour and is caught on sending.
  if (m_iNextOverEnchantID + n > maxCnt || m_iPlayCount + n > TriesLeft()) {
    m_iPlayCount = TriesLeft();
    m_iNextOverEnchantID = maxCnt;
    SayWhyStepsStopped(StepLimit::Top);
    return UpdateOverEnchant();
  }
  m_iPlayCount += n;
  m_iNextOverEnchantID += n;
  // The search starts at the first unspent step, the same range that UpdateMatInfo adds up, so the
  // message and the shown totals speak of the same steps.
  const int unpaid = FirstUnpaidStep(
      spent + 1, m_iNextOverEnchantID, m_InvenMatItemCount, [](int step) { return Tables().ItemEquipOverEnct()[step]; },
      [](const auto& row, int slot) { return Need(row, slot); });
  SayWhyStepsStopped(StopShortOf(m_iPlayCount, m_iNextOverEnchantID, spent, unpaid));
  UpdateOverEnchant();
}

// Uses the needed amounts from the last UpdateMatInfo and the held ones from the last setup.
bool KeUITooltip_ItemEquipOverEnchant::UsedOverEnchant() const {
  return CanTakeSteps(m_iNextOverEnchantID, m_InvenMatItemCount, m_ReqMatItemCount);
}

void KeUITooltip_ItemEquipOverEnchant::OnBtnOverEnchant() {
  // The old result goes away on every press, even one that sends nothing.
  HideResult();
  if (m_bMaxOverEnchant || !UsedOverEnchant()) return;
  EquipOverEnchantAsync();
}

void KeUITooltip_ItemEquipOverEnchant::OnBtnReset() {
  HideResult();
  // Either figure is enough, because tries that brought no bonus have still been spent and can be
  // reset.
  if (m_Equip->OverEnchantUpgrade < 1 && m_Equip->OverEnchantCount < 1) {
    return KeUIUtils::DrawLineMsg(GetString(kTextNothingToReset));
  }
  const auto window = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemEquipOverEnchantReset>(
      KeDefine::UI_TOOLTIP_ITEM_EQUIP_OVERENCHANT_RESET, this);
  if (!window) return;
  window->Options = EUIWindowOption::ExclusiveInLayer;
  window->Init(m_Equip, Guarded([this](Ref<KeEquipItemData> equipItem, Ref<CharProto> charInfo, Ref<EquipProto> equip) {
                 RefreshData(equipItem, charInfo, equip);
               }));
}

void KeUITooltip_ItemEquipOverEnchant::RefreshData(Ref<KeEquipItemData> equipItem, Ref<CharProto> charInfo,
                                                   Ref<EquipProto> equip) {
  // The character is updated before the redraw. Init then puts the choice back to one try and
  // works out the target from the piece's new count.
  if (charInfo) Data().UpdateChar(charInfo);
  Init(equipItem, m_ListEquipChar);
  Refresh();
}

void KeUITooltip_ItemEquipOverEnchant::HideResult() { animOverEnchant->SetActive(false); }

// The over-enchant bonus counts like further enchant levels: base 100, 5 per level, enchant 10 and
// bonus 3 give 100 + 5 * 13 = 165.
int KeUITooltip_ItemEquipOverEnchant::StatAt(int bonus) const {
  return m_tableItemEquip->BaseStat + m_tableItemEquip->AddStat * (m_Equip->Enchant + bonus);
}

void KeUITooltip_ItemEquipOverEnchant::UpdateOverEnchant() {
  UpdateOverEnchantInfo();
  UpdateMatInfo();
  m_txOverEnchantCount->SetText(ToNumberString(m_iPlayCount));
}

void KeUITooltip_ItemEquipOverEnchant::UpdateOverEnchantInfo() {
  const int bonus = m_Equip->OverEnchantUpgrade;
  m_txCurrOverEnchant->SetText("+" + std::to_string(bonus));
  // The preview adds one point per chosen try, so +2 with 3 tries shows +5. The real gain is known
  // only from the server's answer.
  m_txNextOverEnchant->SetText("+" + std::to_string(bonus + m_iPlayCount));
  const auto status = m_tableItemEquipType ? Tables().Status()[m_tableItemEquipType->Stat] : nullptr;
  const int format = status ? status->Format : 0;
  m_txOptionStatus->SetText(status ? GetString(status->Name) : "");
  m_txCurrOptionStatus->SetText(KeUIUtils::ConvertFormatString(format, static_cast<float>(StatAt(bonus))));
  m_txNextOptionStatus->SetText(
      KeUIUtils::ConvertFormatString(format, static_cast<float>(StatAt(bonus + m_iPlayCount))));
}

void KeUITooltip_ItemEquipOverEnchant::SetMatIcons(const KeTableItemEquOverEnctData& row) {
  for (int slot = 0; slot < std::min(kSlots, m_goMat.Count()); ++slot) {
    m_goMat[slot]->SetActive(Need(row, slot) > 0);
    // Slot 0 is skipped since gold has no item to show.
    if (slot > 0 && Need(row, slot) > 0) ShowMaterial(this, m_goMat[slot], MaterialId(slot));
  }
}

// The target step's row decides which slots are visible, while the amounts are summed over all
// chosen steps: with 3 spent and target 6, steps 4, 5 and 6 are added.
void KeUITooltip_ItemEquipOverEnchant::UpdateMatInfo() {
  const auto row = Tables().ItemEquipOverEnct()[m_iNextOverEnchantID];
  if (!row) return;
  SetMatIcons(*row);
  m_ReqMatItemCount = SumOfSteps<kSlots>(
      m_Equip->OverEnchantCount + 1, m_iNextOverEnchantID, [](int step) { return Tables().ItemEquipOverEnct()[step]; },
      [](const auto& row, int slot) { return Need(row, slot); });
  for (int slot = 0; slot < std::min(kSlots, m_goMat.Count()); ++slot) {
    const std::int64_t held = m_InvenMatItemCount[slot];
    const std::int64_t needed = m_ReqMatItemCount[slot];
    // The colour is set only if the slot gave back a text to colour.
    if (const auto qty = ShowHeldOfNeeded(m_goMat[slot], held, needed)) TextColor(qty, held, needed);
  }
}

void KeUITooltip_ItemEquipOverEnchant::TextColor(const Handle<Text>& text, std::int64_t held, std::int64_t needed) {
  ColourHeld(text, held, needed, {.isShort = KeUtils::HexToColor(kShortColour), .enough = kEnough});
}

// No further step exists to price, so the row of the last spent try is used just to choose which
// material slots appear, and their amounts become dashes.
void KeUITooltip_ItemEquipOverEnchant::MaxOverEnchant() {
  if (const auto row = Tables().ItemEquipOverEnct()[m_Equip->OverEnchantCount]) {
    SetMatIcons(*row);
    for (const auto& slot : m_goMat) {
      if (const auto qty = QtyOf(slot)) qty->SetText(kNone);
    }
  }
  const auto status = m_tableItemEquipType ? Tables().Status()[m_tableItemEquipType->Stat] : nullptr;
  m_txCurrOverEnchant->SetText(std::to_string(m_Equip->OverEnchantUpgrade));
  m_txNextOverEnchant->SetText(kNone);
  m_txCurrOptionStatus->SetText(ToNumberString(StatAt(m_Equip->OverEnchantUpgrade)));
  m_txNextOptionStatus->SetText(kNone);
  m_txOptionStatus->SetText(status ? GetString(status->Name) : "");
}

// The number is the piece's whole bonus after the tries, not the gain from them.
void KeUITooltip_ItemEquipOverEnchant::PlayBuffResetEffect(int count) {
  animOverEnchant->SetActive(true);
  txEffectCount->SetText(GetString(kTextBonus, std::to_string(count)));
}

Task<> KeUITooltip_ItemEquipOverEnchant::EquipOverEnchantAsync() {
  // Kept from before the wait, so that the new bonus can be compared with the old one once the
  // answer is in.
  const int before = m_Equip->OverEnchantUpgrade;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EquipOverEnchantReq{.equip_idx = m_Equip->Idx, .over_enchant_count = m_iPlayCount});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSoundOverEnchant);
  AfterGrowth(context, nullptr, res->char_info, res->equip_info, res->item_change_list);
  // Without the piece in the answer there is no new bonus to compare or show.
  if (!res->equip_info) co_return;
  // The materials are spent either way, so a try that rolled nothing says so.
  const int after = res->equip_info->over_enchant;
  // Going from 2 to 2 brings up this message; going from 2 to 4 does not.
  if (after <= before) KeUIUtils::DrawLineMsg(GetString(kTextNoGain, std::to_string(after)));
  // The effect uses this window's own nodes, so it plays only if the window is still there after
  // the wait.
  if (context.IsValid()) PlayBuffResetEffect(after);
}

}  // namespace kest
