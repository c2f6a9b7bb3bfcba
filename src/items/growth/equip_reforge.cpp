/*
 * Lets the player pick how many reforge levels to add to a piece, shows the summed cost and the
 * stat before and after, and sends the request. The window's Init loads the table rows and calls
 * the presenter's Reset, which takes a snapshot of gold and stones and starts at one level. Each
 * plus or minus button passes its step to AddUpgradeCount, which works out count, cost and
 * shortage anew and has UpdateInfo push them back to the window. The presenter reads the piece and
 * its rows straight from the window, so these have to be set before Reset runs.
 */
#include "items/growth/equip_reforge.h"

#include <algorithm>

#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "net/api_server.h"
#include "protocol/character_item/equip_upgrade.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextShort = 2000291;
constexpr int kTextHighest = 2000293;
// The slot numbers index the two node lists, both count arrays of the presenter and the ReforgeReq
// column of the table, so all of them have to keep the same order.
constexpr int kGoldSlot = 0;
constexpr int kMaterialSlot = 1;
constexpr char kSoundReforge[] = "Sound/UI/Equip_Enchant";
constexpr char kNoValue[] = "-";
constexpr Color kShort = Color::FromBytes(251, 75, 75, 255);
// The panel is light, so the usual white would not read on it.
constexpr Color kEnoughColour = Color::FromBytes(79, 71, 75, 255);

Handle<Node> Child(const List<Handle<Node>>& slots, int index, std::string_view name) {
  // An index outside the list gives an empty handle, so a layout with fewer slots simply shows
  // less.
  if (index < 0 || index >= slots.Count()) return {};
  return slots[index]->Find(name);
}

void SetQty(const List<Handle<Node>>& slots, int index, std::int64_t value, Color color) {
  const auto node = Child(slots, index, "Qty");
  const auto text = node ? node->Get<Text>() : Handle<Text>{};
  if (!text) return;
  text->SetText(ToNumberString(value));
  text->SetColor(color);
}

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipReforge, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_txCurrEnchant, m_txNextEnchant, m_txOptionStatus, m_txCurrOptionStatus, m_txNextOptionStatus,
              m_txEnchantCount, m_goRequestMat, m_goInventoryMat);
  KEST_OPTIONAL_FIELDS(m_trWinRoot);
  KEST_HANDLERS(OnBtnPlus1, OnBtnMinus1, OnBtnPlus10, OnBtnMinus10, OnBtnUpgrade, Close);
}

Handle<KeUITooltip_ItemEquipReforge> KeUITooltip_ItemEquipReforge::Init(Ref<KeEquipItemData> equip,
                                                                        List<Ref<KeEquipItemData>> listEquipChar) {
  ItemEquipTables(equip);
  // Every slot starts hidden, and Reset shows the two in use. If the piece or its table row is
  // absent, Reset is not called and they all stay hidden.
  for (int i = 0; i < m_goRequestMat.Count(); ++i) UpdateMaterialActive(i, false);
  // One presenter serves every later Init of this window; Reset brings it back to its starting
  // state.
  if (!_reforge) _reforge = std::make_unique<ReforgePresenter>(*this);
  m_ListEquipChar = std::move(listEquipChar);
  if (m_Equip && m_tableItemEquip) _reforge->Reset();
  return Handle<KeUITooltip_ItemEquipReforge>(this);
}

void KeUITooltip_ItemEquipReforge::OnSetupView() {
  if (!m_Equip || !m_tableItemEquip) return;
  ItemEquipInfo();
  if (m_trWinRoot) KeTutorialManager::Instance().SetAniWin(m_trWinRoot);
  KeUIWindow::OnSetupView();
}

void KeUITooltip_ItemEquipReforge::AddUpgradeCount(int step) {
  if (_reforge && m_Equip) _reforge->AddUpgradeCount(step, true);
}

void KeUITooltip_ItemEquipReforge::OnBtnUpgrade() {
  if (_reforge && m_Equip) _reforge->OnClick_Upgrade();
}

void KeUITooltip_ItemEquipReforge::UpdateMaterialActive(int index, bool active) {
  if (index < m_goRequestMat.Count()) m_goRequestMat[index]->SetActive(active);
  if (index < m_goInventoryMat.Count()) m_goInventoryMat[index]->SetActive(active);
}

// A slot keeps the first material bound to it.
void KeUITooltip_ItemEquipReforge::UpdateMaterialIcon(int index, int matID) {
  if (matID <= 0) return;
  const auto material = Tables().ItemMat()[matID];
  for (const auto* slots : {&m_goRequestMat, &m_goInventoryMat}) {
    if (index >= slots->Count()) continue;
    const auto slot = (*slots)[index];
    if (const auto icon = slot->Find("Icon"); icon && material) {
      KeUIUtils::SetTableIconImage(material->Icon, icon->Get<Image>());
    }
    // The button marks a slot as already bound. Without this test each Init would subscribe
    // another handler, and one click would open the shortcut several times.
    if (slot->Get<Button>()) continue;
    const auto button = slot->Add<Button>();
    button->transition = false;
    button->onClick.Subscribe(this, [this, matID] { OnClickMatShortCut(matID); });
  }
}

void KeUITooltip_ItemEquipReforge::OnClickMatShortCut(int matID) {
  KeUIUtils::OpenShortcut(ItemMethodType::Material, matID);
}

void KeUITooltip_ItemEquipReforge::UpdateMaterial(int index, std::int64_t held, std::int64_t needed) {
  // Only the needed amount turns red on a shortage; the held amount keeps its normal colour.
  SetQty(m_goRequestMat, index, needed, held < needed ? kShort : kEnoughColour);
  SetQty(m_goInventoryMat, index, held, kEnoughColour);
}

void KeUITooltip_ItemEquipReforge::UpdateUpgradeStatInfo(int currLv, float currStat, int nextLv, float nextStat) {
  const auto status = m_tableItemEquipType ? Tables().Status()[m_tableItemEquipType->Stat] : nullptr;
  // Without a status row the name stays empty and the values are formatted with format 0.
  const int format = status ? status->Format : 0;
  m_txCurrEnchant->SetText("+" + std::to_string(currLv));
  m_txOptionStatus->SetText(status ? GetString(status->Name) : "");
  m_txCurrOptionStatus->SetText(KeUIUtils::ConvertFormatString(format, currStat));
  // Equal levels mean that nothing can be added, which happens at the highest level, where
  // AddUpgradeCount settles on 0. Dashes then replace the next level and its stat.
  if (currLv == nextLv) {
    m_txNextEnchant->SetText(kNoValue);
    m_txNextOptionStatus->SetText(kNoValue);
    return;
  }
  m_txNextEnchant->SetText("+" + std::to_string(nextLv));
  m_txNextOptionStatus->SetText(KeUIUtils::ConvertFormatString(format, nextStat));
}

void KeUITooltip_ItemEquipReforge::UpdateUpgradeCount(int count) { m_txEnchantCount->SetText(ToNumberString(count)); }

// Gives the stat that reforging adds, as a share of the enchanted main stat. With a base of 100, 5
// per enchant level, enchant 10, a ReforgeAdd of 0.02 and reforge level 3, that is (10 * 5 + 100)
// * (0.02 * 3) = 9. Without a type row the share is 0, and so is the result.
float KeUITooltip_ItemEquipReforge::ReforgePresenter::CalcReforgeStat(int level, int enchantLevel,
                                                                      const KeTableItemEquData& equipData,
                                                                      const KeTableItemEquTypeData* equipType) {
  const float reforgeAdd = equipType ? equipType->ReforgeAdd : 0.0F;
  return (static_cast<float>(enchantLevel) * static_cast<float>(equipData.AddStat) +
          static_cast<float>(equipData.BaseStat)) *
         (reforgeAdd * static_cast<float>(level));
}

void KeUITooltip_ItemEquipReforge::ReforgePresenter::Reset() {
  _outer.UpdateMaterialActive(kGoldSlot, true);
  _outer.UpdateMaterialIcon(kMaterialSlot, REFORGE_MAT_ID);
  _outer.UpdateMaterialActive(kMaterialSlot, true);
  Init();
}

void KeUITooltip_ItemEquipReforge::ReforgePresenter::Init() {
  _upgradeCount = 0;
  _lackMaterial = false;
  // Gold and stones are read once here, and later steps compare against this snapshot. After a
  // change in either, Init has to run again for the shortage test to be right.
  m_InvenMatItemCount[kGoldSlot] = Data().User->GoldTotal.Value();
  m_InvenMatItemCount[kMaterialSlot] = Data().Material->GetCount(REFORGE_MAT_ID);
  // The count was set to 0 above, so a step of 1 lands on one level. Messages are off because the
  // player has not pressed anything yet.
  AddUpgradeCount(1, false);
}

int KeUITooltip_ItemEquipReforge::ReforgePresenter::GetCurrentLevel() const { return _outer.m_Equip->Reforge; }

// The row count serves as the highest level, which holds as long as the rows are keyed from 1
// without gaps.
int KeUITooltip_ItemEquipReforge::ReforgePresenter::GetMaxLevel() const { return Tables().ItemEquipReforge().Count(); }

void KeUITooltip_ItemEquipReforge::ReforgePresenter::AddUpgradeCount(int addCount, bool showExceptionMsg) {
  const int current = GetCurrentLevel();
  const int highest = GetMaxLevel();
  // The lower bound is 1, so minus ten from a count of 5 gives 1, and plus ten from 1 gives 11.
  int count = std::max(1, _upgradeCount + addCount);
  int target = current + count;
  // Past the top the count shrinks to what is left: at level 8 of 10, a count of 5 becomes 2. At
  // level 10 it becomes 0, the one case in which the lower bound of 1 does not hold.
  if (target > highest) {
    count = std::max(highest - current, 0);
    target = current + count;
    if (showExceptionMsg) KeUIUtils::DrawLineMsg(GetString(kTextHighest));
  }
  // The cost is summed from nothing on every call, so stepping down needs no subtraction.
  m_ReqMatItemCount.fill(0);
  _lackMaterial = false;
  // Starts one above the current level, since a row holds the price of reaching its own level.
  // Going from 3 with a count of 2 adds up rows 4 and 5.
  for (int level = current + 1; level <= target; ++level) {
    const auto row = Tables().ItemEquipReforge()[level];
    if (!row) continue;
    for (int i = 0; i < std::min<int>(row->ReforgeReq.Count(), m_ReqMatItemCount.size()); ++i) {
      m_ReqMatItemCount[i] += std::max(row->ReforgeReq[i], 0);
      // Compares the running total, not the price of a single level, with the snapshot: with 10
      // stones held, two levels at 6 each fall short at the second.
      _lackMaterial = _lackMaterial || m_ReqMatItemCount[i] > m_InvenMatItemCount[i];
    }
  }
  if (target > current && _lackMaterial && showExceptionMsg) KeUIUtils::DrawLineMsg(GetString(kTextShort));
  _upgradeCount = count;
  UpdateInfo();
}

void KeUITooltip_ItemEquipReforge::ReforgePresenter::UpdateInfo() {
  for (const int slot : {kGoldSlot, kMaterialSlot}) {
    _outer.UpdateMaterial(slot, m_InvenMatItemCount[slot], m_ReqMatItemCount[slot]);
  }
  const int current = GetCurrentLevel();
  const int enchant = _outer.m_Equip->Enchant;
  const auto& row = *_outer.m_tableItemEquip;
  const auto type = _outer.m_tableItemEquipType.Get();
  _outer.UpdateUpgradeStatInfo(current, CalcReforgeStat(current, enchant, row, type), current + _upgradeCount,
                               CalcReforgeStat(current + _upgradeCount, enchant, row, type));
  _outer.UpdateUpgradeCount(_upgradeCount);
}

void KeUITooltip_ItemEquipReforge::ReforgePresenter::OnClick_Upgrade() {
  // Uses the flag left by the last AddUpgradeCount. At the highest level no row is summed, so the
  // flag is false and the next test gives its message.
  if (_lackMaterial) return KeUIUtils::DrawLineMsg(GetString(kTextShort));
  if (GetCurrentLevel() >= GetMaxLevel()) return KeUIUtils::DrawLineMsg(GetString(kTextHighest));
  EquipReforgeAsync();
}

// The presenter lives as long as the window object, which the pool keeps, so `this` outlasts the answer.
Task<> KeUITooltip_ItemEquipReforge::ReforgePresenter::EquipReforgeAsync() {
  auto& outer = _outer;
  // Read before the request goes out, so it holds the character's values without the new levels
  // when AfterGrowth receives it.
  const auto before = ParametersOf(outer.m_Equip->CharId);
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      &outer, EquipReforgeReq{.equip_idx = outer.m_Equip->Idx, .reforge_count = _upgradeCount});
  if (result != KTResult::KTR_SUCCESS) co_return;
  outer.AfterGrowth(context, before, res->char_info, res->equip_info, res->item_change_list);
  KeSoundManager::PlayUI(kSoundReforge);
}

}  // namespace kest
