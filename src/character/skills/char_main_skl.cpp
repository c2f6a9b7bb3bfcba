/*
 * Shows the main character's skills for one kind of battle at a time and leads to upgrading, set
 * editing and the full reset. SetSkillInfo is the centre: it empties three lists and refills them
 * with passives, equipped skills and the remaining skills her job has opened. It works from the
 * shared user data and the skill set table, so other paths change the data first and then have the
 * tab drawn again. The tab shown is remembered, which lets a refresh after an upgrade, an edit or
 * a reset stay on it. A reset goes through a preview, a price alert and the request itself.
 */
#include "character/skills/char_main_skl.h"

#include "assets/asset_manager.h"
#include "character/skills/char_main_skl_equip.h"
#include "character/skills/char_main_skl_info.h"
#include "character/skills/char_main_skl_upgrade.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/toggle.h"
#include "items/inventory/item_box.h"
#include "net/api_server.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextTitle = 2000394;
constexpr int kTextResetLabel = 2001957;
constexpr int kTextBoxTitle = 2000163;
constexpr int kTextSkillRefundTitle = 2001967;
constexpr int kTextResetConfirm = 2001972;
constexpr int kTextNoSkillToReset = 2001973;
constexpr int kTextRefunded = 2001959;
constexpr char kSkillCell[] = "Character/Char_SklInfo_CharMain_Skl";
constexpr char kEmptySlot[] = "Character/Char_SklInfo_CharMain_Empty";
constexpr char kSkillUpgrade[] = "Character/CharMain_SklInfo_SklGrow";

Handle<KeUISCharMainSklInfo> NewCell(const Handle<Node>& root) {
  return KeAssetManager::Instance().GetAsset<KeUISCharMainSklInfo>(EAssetType::UI, kSkillCell, root);
}

// A null result means she has not learned the skill. Callers use that to leave a cell out, to show
// it as locked or to ignore a tap. Null entries in the list are passed over.
Ref<ActiveSkillProto> LevelRecord(const KeCharData& character, int skillId) {
  return character.ActiveSkillLevels.Find([&](const auto& level) { return level && level->skill_id == skillId; });
}

// Reads past the end as 0, so a skill with no opening job listed counts as open from the start,
// and one with no opening level shows 0.
int At(const List<int>& values, int index) { return index < values.Count() ? values[index] : 0; }

}  // namespace

// The reference points into the character itself, so writing through it changes her stored set.
List<int>& SkillSetOf(KeCharData& character, ActiveSkillSetType type) {
  if (type == ActiveSkillSetType::Player) return character.ActiveSiegeSkills;
  if (type == ActiveSkillSetType::Boss) return character.ActiveSpecialSkills;
  return character.ActiveNormalSkills;
}

KEST_REGISTER(KeUICharMainSkl, KeUIWindow) {
  KEST_FIELDS(m_txName, m_trSklPasRoot, m_trSklActEquRoot, m_trSklActNotEquRoot, m_tgNormal, m_tgSpecial, m_tgSiege,
              m_txSklInitBtn);
  KEST_HANDLERS(OnBtnSklNormal, OnBtnSklSpecial, OnBtnSklSiege, OnBtnSklEquEdit, OnBtnSklInitPreview, OnBtnClose);
}

// Always opens on the normal tab.
void KeUICharMainSkl::OnSetupView() {
  // The toggles are set silently so that their handlers do not run; the single SetSkillInfo call
  // below fills the lists once.
  m_tgNormal->SetIsOnSilently(true);
  m_tgSpecial->SetIsOnSilently(false);
  m_tgSiege->SetIsOnSilently(false);
  SetSkillInfo(ActiveSkillSetType::Normal);
  m_txSklInitBtn->SetText(GetString(kTextTitle) + " " + GetString(kTextResetLabel));
}

void KeUICharMainSkl::OnBtnSklNormal(bool isOn) {
  // Changing tabs also reports the toggle that goes off. Acting only on the one that goes on
  // avoids building the lists for the tab being left.
  if (isOn) SetSkillInfo(ActiveSkillSetType::Normal);
}
void KeUICharMainSkl::OnBtnSklSpecial(bool isOn) {
  if (isOn) SetSkillInfo(ActiveSkillSetType::Boss);
}
void KeUICharMainSkl::OnBtnSklSiege(bool isOn) {
  if (isOn) SetSkillInfo(ActiveSkillSetType::Player);
}

// Empties and rebuilds all three lists, so it can be called at any time for the same tab or
// another. If the character, her stats or her skill set is missing it stops early and the lists
// stay empty.
void KeUICharMainSkl::SetSkillInfo(ActiveSkillSetType eSklType) {
  // The free slots are plain instances: they go back with the cells, or each showing would add more.
  for (const auto& root : {m_trSklPasRoot, m_trSklActEquRoot, m_trSklActNotEquRoot}) {
    KeAssetManager::Instance().PutBackChildren(EAssetType::UI, root);
  }
  // Stored before the early returns, so a later Refresh still knows which tab was asked for.
  m_eSklSetType = eSklType;
  const auto main = Data().MainChar;
  if (!main) return;
  const auto stat = KeDataManager::GetCharStat(main->CharId, main->Job);
  const auto character = Tables().Character()[main->CharId];
  // The table row is kept in a member because the helpers below, the upgrade popup and the set
  // editor all use it. It is null when the character has no row, which the check below catches.
  m_tableSklSet = character ? Tables().SklSet()[character->SklActSet] : nullptr;
  m_txName->SetText(GetString(kTextTitle));
  if (!m_tableSklSet || !stat) return;
  const List<int> set = SkillSetOf(*main, eSklType);
  AddPassives(*main);
  AddEquipped(*main, set);
  AddOthers(*main, set, stat->Job);
  // Fills the rest of the equipped row up to the number of slots her job gives. With 3 skills in
  // the set and 5 slots, two empty slots are added; a full set adds none.
  for (int slot = set.Count(); slot < stat->SklActSlotQty; ++slot) {
    const auto empty = KeAssetManager::Instance().GetAsset(EAssetType::UI, kEmptySlot, m_trSklActEquRoot);
    const auto button = empty ? empty->GetInChildren<Button>(Include::Inactive) : nullptr;
    if (!button) continue;
    // An instance put back earlier may be handed out again with its old handler, so the list is
    // cleared first; otherwise one tap could open the editor more than once.
    button->onClick.Clear();
    button->onClick.Subscribe(this, [this] { OnBtnSklEquEdit(); });
  }
}

// All passives share the one level stored on the character. Those she does not have yet are listed
// too, and the last argument marks them.
void KeUICharMainSkl::AddPassives(const KeCharData& main) {
  for (const int id : m_tableSklSet->SklPas) {
    const auto row = Tables().SklPas()[id];
    if (const auto cell = row ? NewCell(m_trSklPasRoot) : nullptr) {
      cell->Init(row, main.PassiveSkillLevel, !main.PassiveSkills.Contains(id));
    }
  }
}

// A set id without a level record is no skill she has: it gets no cell and no number.
void KeUICharMainSkl::AddEquipped(const KeCharData& main, const List<int>& set) {
  int number = 0;
  for (const int id : set) {
    const auto record = LevelRecord(main, id);
    const auto row = Tables().SklAct()[id];
    const auto cell = record && row ? NewCell(m_trSklActEquRoot) : nullptr;
    if (!cell) continue;
    cell->Init(row, record->skill_lv, 0, false);
    cell->SetButton(ECharMainSklInfoBtnType::Upgrade, true, false);
    // The number grows only when a cell is really made. If the set holds 11, 12 and 13 and there
    // is no record for 12, then 11 gets number 1 and 13 gets number 2.
    cell->SetEquipNum(++number);
    cell->EventOnBtnUpgrade(Guarded([this](int skill) { OnBtnSklUpgrade(skill); }));
  }
}

// What her job has opened and the set leaves out; skills of later jobs are not listed at all.
void KeUICharMainSkl::AddOthers(const KeCharData& main, const List<int>& set, int job) {
  const auto& table = *m_tableSklSet;
  for (int i = 0; i < table.SklAct.Count(); ++i) {
    const int id = table.SklAct[i];
    const auto row = Tables().SklAct()[id];
    // For job 2, skills opening at jobs 1 and 2 pass and one opening at job 3 is left out. Skills
    // already in the set are skipped because AddEquipped has shown them.
    if (!row || At(table.CharMainOpenJob, i) > job || set.Contains(id)) continue;
    const auto cell = NewCell(m_trSklActNotEquRoot);
    if (!cell) continue;
    // A learned skill shows its own level and can be upgraded. One not learned yet shows level 1
    // together with the level that opens it, and is marked as locked.
    if (const auto record = LevelRecord(main, id)) {
      cell->Init(row, record->skill_lv, 0, false);
      cell->SetButton(ECharMainSklInfoBtnType::Upgrade, true, false);
    } else {
      cell->Init(row, 1, At(table.CharMainOpenLv, i), true);
    }
    cell->EventOnBtnUpgrade(Guarded([this](int skill) { OnBtnSklUpgrade(skill); }));
  }
}

// Looks the record up again at the time of the tap, so the popup gets the current level. A skill
// without a record cannot be upgraded and the tap is ignored.
void KeUICharMainSkl::OnBtnSklUpgrade(int iSklActId) {
  const auto main = Data().MainChar;
  const auto record = main ? LevelRecord(*main, iSklActId) : nullptr;
  if (!record) return;
  const auto upgrade = KeUIManager::Instance().OpenPopup<KeUICharMainSklUpgrade>(kSkillUpgrade, this);
  if (!upgrade) return;
  upgrade->Init(m_tableSklSet, record);
  // The popup may change levels while this window stays open, so it is given the refresh to redraw
  // the current tab.
  upgrade->SetOnChange(RefreshAction());
}

// Reached from the edit button and from every empty slot. The editor works on the set of the tab
// shown, and closing it redraws that tab.
void KeUICharMainSkl::OnBtnSklEquEdit() {
  const auto editor = KeUIManager::Instance().OpenBody<KeUICharMainSklEquip>(KeDefine::UI_CHAR_MAIN_SKILL_EDIT, this);
  if (!editor) return;
  editor->Init(m_eSklSetType, m_tableSklSet);
  editor->SetCloseAction(RefreshAction());
}

void KeUICharMainSkl::OnBtnSklInitPreview() { MainCharSklResetPreviewAsync(); }

// The request names no tab or skill, so the preview is for the character's skills as a whole. When
// there is nothing to reset, a message box ends the flow; otherwise the refund list offers the
// button that goes on to OnBtnInitReq.
Task<> KeUICharMainSkl::MainCharSklResetPreviewAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CharMainSkillResetPreviewReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  if (!res->can_reset) {
    KeUIUtils::DrawMessageBox(GetString(kTextBoxTitle), GetString(kTextNoSkillToReset), EMessageBox::Ok);
    co_return;
  }
  const auto list = KeUIManager::Instance().OpenPopup<KeUIItemListDesc>(KeDefine::UI_ITEM_LIST_DESC);
  if (!list) co_return;
  list->Init(GetString(kTextSkillRefundTitle), res->item_list, GetString(kTextResetConfirm), false);
  list->SetResetBtn(Guarded([this] { OnBtnInitReq(); }), Tables().GameConstant()->SkillResetCostDia);
}

// Opening this alert spends nothing; the reset is sent only when its confirm callback runs. The
// price comes from the same constant as the one on the refund list.
void KeUICharMainSkl::OnBtnInitReq() {
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetText(GetString(kTextResetConfirm), "", "");
  alert->SetCost(CostType::DiaFreeFirst, Tables().GameConstant()->SkillResetCostDia, 0);
  alert->SetOnConfirm(Guarded([this] { SklInit(); }));
}

void KeUICharMainSkl::SklInit() { MainCharSklResetAsync(); }

Task<> KeUICharMainSkl::MainCharSklResetAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CharMainSkillResetReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The character must be updated before Refresh, because SetSkillInfo takes levels and sets from
  // the stored data and would otherwise draw the old ones.
  Data().UpdateChar(res->char_info);
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  // The refund preview is closed before the list of items really returned opens, so the two do not
  // stack.
  KeUIManager::Instance().CloseIfOpen<KeUIItemListDesc>();
  const auto list = KeUIManager::Instance().OpenPopup<KeUIItemList>(KeDefine::UI_ITEM_LIST);
  if (list) list->Init(GetString(kTextRefunded), changes->GenerateRwdItems(false), false);
  // The new data and the refund list stand even if this window has gone in the meantime; only the
  // redraw needs it.
  if (context.IsValid()) Refresh();
}

}  // namespace kest
