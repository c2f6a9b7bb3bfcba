/*
 * Shows an attribute's current and next enchant level, lets the player choose how many levels to
 * buy at once, and sends the purchase. Init sets the character, the attribute and a count of one;
 * OnSetupView then reads the held amounts and draws either the maxed view or the normal one. Steps
 * from the count control pass through CheckCount to CheckMaterial, which moves the count and the
 * target level together and repaints. The repaint also sums the cost that UsedEnchant weighs
 * before a request goes out. After a successful reply, Init and Refresh start the cycle again from
 * the new level.
 */
#include "character/attribute/attr_enchant.h"

#include <algorithm>
#include <cstdlib>

#include "character/tab/character_tab.h"
#include "core/utils/color_utils.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/growth/material_slots.h"
#include "items/growth/step_costs.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNoCharacter = 2001590;
// The status whose format the bonus is written in: the attribute resistance.
constexpr int kBonusStatus = 60;
constexpr char kNoCount[] = "-";
constexpr char kAttrShortColour[] = "F86863";

int PlayerLevel() { return Data().User->Lv.Value(); }

// A negative table value counts as 0, so it cannot lower the sum of several steps.
std::int64_t Need(const KeTableAttrEnctData& row, int slot) {
  return std::max(slot == KeUICharAttrEnchant::kGoldSlot ? row.ReqGold : row.ReqMatCnt, 0);
}

// Gives an empty handle when the slot has no "Qty" child, so the result must be tested before use.
Handle<Text> SlotQty(const Handle<Node>& slot) {
  const auto qty = slot->Find("Qty");
  return qty ? qty->Get<Text>() : Handle<Text>{};
}

}  // namespace

KEST_REGISTER(KeUICharAttrEnchant, KeUIWindow) {
  KEST_FIELDS(m_BtnEnchant, m_txCurrEnchant, m_txNextEnchant, m_txCurrOptionStatus, m_txNextOptionStatus,
              m_txEnchantCount, m_goMat);
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnBtnEnchant, Close);
}

// The row count serves as the top level, which holds while the rows are keyed from 1 without gaps:
// 10 rows make level 10 the top.
int KeUICharAttrEnchant::MaxLevel() { return Tables().AttrEnct().Count(); }

// Call it before the view is set up. A character at level 3 gets a count of 1 and a next level of
// 4; a null character counts as level 0. At the top level the next level keeps its old value,
// which MaxEnchant does not read.
Handle<KeUICharAttrEnchant> KeUICharAttrEnchant::Init(Ref<KeCharData> charInfo, Ref<KeTableAttrData> attr) {
  m_charInfo = std::move(charInfo);
  m_currentLv = m_charInfo ? m_charInfo->AttrEnchantLv : 0;
  m_tableAttr = std::move(attr);
  m_iPlayCount = 1;
  if (m_currentLv < MaxLevel()) m_iNextEnchantLv = m_currentLv + 1;
  return this;
}

void KeUICharAttrEnchant::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [this] { RemoveShortCut(); });
}

void KeUICharAttrEnchant::OnSetupView() {
  // Without a character or an attribute nothing is painted; the calls below read through
  // m_tableAttr unchecked.
  if (!m_charInfo || !m_tableAttr) return;
  // Taken at each setup only: gold earned meanwhile shows after the next enchant.
  m_InvenMatItemCount[kGoldSlot] = Data().User->GoldTotal.Value();
  m_InvenMatItemCount[kMaterialSlot] = Data().Material->GetCount(m_tableAttr->AttrEnctReqMatId);
  m_bMaxEnchant = m_currentLv >= MaxLevel();
  m_bMaxEnchant ? MaxEnchant() : UpdateEnchant();
  m_BtnEnchant->SetActive(!m_bMaxEnchant);
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
}

// The sign gives the direction and the size gives the number of steps: -3 becomes CheckMaterial(3,
// false).
void KeUICharAttrEnchant::CheckCount(int count) {
  if (m_bMaxEnchant || count == 0) return;
  CheckMaterial(std::abs(count), count > 0);
}

void KeUICharAttrEnchant::CheckMaterial(int iPlayCount, bool bPlus) {
  if (!bPlus) {
    TakeOffSteps(m_iPlayCount, m_iNextEnchantLv, m_currentLv, iPlayCount);
    return UpdateEnchant();
  }
  // Costs add up over the whole run, so the check begins at m_currentLv + 1 for whatever target is
  // tried. From level 3 with target 5, the rows from 4 on are weighed together against the held
  // amounts.
  const StepLimit limit =
      AddSteps(m_iPlayCount, m_iNextEnchantLv, m_currentLv, iPlayCount, MaxLevel(), PlayerLevel(), [&](int target) {
        return FirstUnpaidStep(
            m_currentLv + 1, target, m_InvenMatItemCount, [](int step) { return Tables().AttrEnct()[step]; },
            [](const auto& row, int slot) { return Need(row, slot); });
      });
  SayWhyStepsStopped(limit);
  if (limit != StepLimit::Top) UpdateEnchant();
}

// Run this after a change of the target level: SetMatCount refreshes m_ReqMatItemCount, which
// Required and UsedEnchant read later.
void KeUICharAttrEnchant::UpdateEnchant() {
  UpdateEnchantInto();
  SetMatIcon();
  SetMatCount();
  m_txEnchantCount->SetText(ToNumberString(m_iPlayCount));
}

void KeUICharAttrEnchant::UpdateEnchantInto() {
  m_txCurrEnchant->SetText("+" + ToNumberString(m_currentLv));
  m_txNextEnchant->SetText("+" + ToNumberString(m_iNextEnchantLv));
  const auto status = Tables().Status()[kBonusStatus];
  const int format = status ? status->Format : 0;
  // The bonus grows evenly with the level. With an AddStat of 5, level 3 shows 15 and level 4
  // shows 20, each in the status's format.
  const auto bonus = [&](int level) { return static_cast<float>(level) * static_cast<float>(m_tableAttr->AddStat); };
  m_txCurrOptionStatus->SetText(KeUIUtils::ConvertFormatString(format, bonus(m_currentLv)));
  m_txNextOptionStatus->SetText(KeUIUtils::ConvertFormatString(format, bonus(m_iNextEnchantLv)));
}

void KeUICharAttrEnchant::SetMatIcon() {
  if (m_goMat.HasIndex(kMaterialSlot)) ShowMaterial(this, m_goMat[kMaterialSlot], m_tableAttr->AttrEnctReqMatId);
}

// The next opening may be for another attribute, so the slot gets a fresh button then.
void KeUICharAttrEnchant::RemoveShortCut() {
  if (!m_goMat.HasIndex(kMaterialSlot)) return;
  if (const auto button = m_goMat[kMaterialSlot]->Get<Button>()) button->DestroyNow();
}

void KeUICharAttrEnchant::SetMatCount() {
  // Adds up the rows above the current level up to the target. At level 3 with target 5, gold
  // costs of 100 and 200 show as 300.
  m_ReqMatItemCount = SumOfSteps<kMaterialSlot + 1>(
      m_currentLv + 1, m_iNextEnchantLv, [](int level) { return Tables().AttrEnct()[level]; },
      [](const auto& row, int slot) { return Need(row, slot); });
  // Stops at the shorter of the two known slots and the slots that the layout provides.
  for (int slot = kGoldSlot; slot <= kMaterialSlot && slot < m_goMat.Count(); ++slot) {
    const std::int64_t held = m_InvenMatItemCount[slot];
    const std::int64_t needed = m_ReqMatItemCount[slot];
    if (const auto qty = ShowHeldOfNeeded(m_goMat[slot], held, needed)) TextColor(qty, held, needed);
  }
}

void KeUICharAttrEnchant::TextColor(const Handle<Text>& text, std::int64_t iInvenMatCount, std::int64_t iReqMatCount) {
  ColourHeld(text, iInvenMatCount, iReqMatCount, {.isShort = KeUtils::HexToColor(kAttrShortColour), .enough = kWhite});
}

// Leaves m_ReqMatItemCount as it was, so the amounts in it mean nothing at the top level.
void KeUICharAttrEnchant::MaxEnchant() {
  for (const auto& slot : m_goMat) {
    if (const auto qty = SlotQty(slot)) qty->SetText(kNoCount);
  }
  SetMatIcon();
  m_txCurrEnchant->SetText(ToNumberString(m_currentLv));
  m_txNextEnchant->SetText(kNoCount);
  m_txCurrOptionStatus->SetText(ToNumberString(m_currentLv * m_tableAttr->AddStat));
  m_txNextOptionStatus->SetText(kNoCount);
}

bool KeUICharAttrEnchant::UsedEnchant() const {
  return CanTakeSteps(m_iNextEnchantLv, m_InvenMatItemCount, m_ReqMatItemCount);
}

void KeUICharAttrEnchant::OnBtnEnchant() {
  // The maximum is tested first because the required amounts are not refreshed in that state.
  if (m_bMaxEnchant || !UsedEnchant()) return;
  AttrEnchantAsync();
}

Task<> KeUICharAttrEnchant::AttrEnchantAsync() {
  // Copied before the wait, because the window may show another character, or be gone, when the
  // reply arrives.
  const int charId = m_charInfo->CharId;
  const auto attr = m_tableAttr;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, CharSubAttrEnchantReq{.char_id = charId, .upgrade_count = m_iPlayCount});
  if (result != KTResult::KTR_SUCCESS) co_return;
  if (res->char_info) {
    if (const auto owned = Data().GetCharById(res->char_info->char_id)) {
      // Must come before UpdateChar, since the message compares the parameters still held here
      // with the new ones from the reply.
      KeUIUtils::DrawLineMsg_CharParameter(owned->Parameters, res->char_info->char_param, false);
    }
    Data().UpdateChar(res->char_info);
  } else {
    KeUIUtils::DrawLineMsgEquip(GetString(kTextNoCharacter));
  }
  // Applied before the context check, so the player's data follows the server even if the window
  // has closed. It also precedes Refresh, which reads the remaining gold and material.
  KeUserDataChangeset::New(res->change_list)->Apply();
  if (!context.IsValid()) co_return;
  // Fetches the character again for its new level and puts the count back to 1. After two levels
  // bought at level 3, the window offers level 6.
  Init(Data().GetCharById(charId), attr);
  Refresh();
}

}  // namespace kest
