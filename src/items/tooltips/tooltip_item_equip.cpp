/*
 * Fills the tooltip of a piece of equipment and runs its buttons. OpenEquipTooltip opens the
 * window and sets the wearer, then SetTooltip looks up the table rows, draws stats, god options,
 * jewels and set steps, and settles which buttons show. The buttons open the growth, sale and
 * exchange windows or send a request to put the piece on or take it off. Whenever the player's
 * items change, an open tooltip is drawn again through the same SetTooltip with the type and worn
 * list it was given. The sections share the piece, its rows and the wearer's id, so those must be
 * in place before any section is drawn.
 */
#include "items/tooltips/tooltip_item_equip.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "character/tab/character_tab.h"
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/utils/color_utils.h"
#include "core/utils/number_extensions.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/data_events.h"
#include "data/data_rules.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/equip/item_equip_exchange_list.h"
#include "items/growth/equip_enchant.h"
#include "items/growth/equip_god_opt.h"
#include "items/growth/equip_inherit.h"
#include "items/growth/equip_jewel.h"
#include "items/growth/equip_opt_reset.h"
#include "items/growth/equip_over_enchant.h"
#include "items/growth/equip_reforge.h"
#include "items/icons/icon_stacks.h"
#include "items/inventory/inven_main.h"
#include "items/inventory/item_sell.h"
#include "net/api_server.h"
#include "protocol/character_item/equipping.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUICharacter;

namespace {

constexpr int kTextStatLine = 2000186;
constexpr int kTextStatValue = 2000140;
constexpr int kTextSetStep = 2000143;
constexpr int kTextSellTitle = 2000101;
constexpr int kTextSellWarning = 2000189;
constexpr int kTextHighestLevel = 2000293;
constexpr int kTextNoOverEnchant = 2004522;
constexpr int kTextOpensAtLevel = 2001292;
constexpr int kTextReforgeFromAwaken = 2001963;
constexpr int kTextWrongJob = 9120040;
constexpr int kTextLevelTooLow = 2000292;
constexpr int kOverEnchantContent = 155;
// The colours of a reforge bonus: the first when the wearer may reforge, the second when the piece
// has a bonus but its wearer may not.
constexpr char kReforgeOn[] = "#FF8D00FF";
constexpr char kReforgeOff[] = "#6C737CFF";

std::string StatusName(int statusId) {
  const auto row = Tables().Status()[statusId];
  return row ? GetString(row->Name) : "";
}

// The status row decides how the number is written, and format 0 is used when there is no row.
std::string Formatted(int statusId, float value) {
  const auto row = Tables().Status()[statusId];
  return KeUIUtils::ConvertFormatString(row ? row->Format : 0, value);
}

EGameState CurrentState() { return KeGameStateManager::Instance().CurrentState(); }

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquip, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_goItemTooltipMenuRoot, m_goFootRoot, m_txBaseOpt, m_txSubStat, m_goNoSubStat, m_goGodOpt1_Close,
              m_goGodOpt1_Open, m_txGodOpt1_Lv, m_txGodOpt1_Status, m_goGodOpt2_Close, m_goGodOpt2_Open, m_txGodOpt2_Lv,
              m_txGodOpt2_Status, m_goJewelLock, m_goJewelEmpty, m_goJewel, m_trJewelIconRoot, m_txJewelOpt,
              m_goDisableSetOtp, m_goEnableSetOtp, m_goNoSetOpt, m_goFromChar, m_goFromInven, m_btnOptReset,
              m_txReforgeLv, m_txReforge, m_goReforgeLockIcon);
  // A layout may do without this button, which is why UpdateBtn switches it through
  // SetActiveIfAny.
  KEST_OPTIONAL_FIELDS(m_goBtnOverEnchant);
  KEST_HANDLERS(OnBtnInvenItemSell, OnBtnEquExchange, OnBtnEqu, OnBtnUnEqu, OnBtnOverEnchant, OnBtnEnchant,
                OnBtnReforge, OnBtnGodOpt, OnBtnJewel, OnBtnOptReset, OnBtnInherit, Close);
}

// Opens nothing for a null piece. If the id belongs to no character, the tooltip still opens, with
// an empty worn list.
void OpenEquipTooltip(Ref<KeEquipItemData> equip, int wearerId) {
  if (!equip) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemEquip>(
      KeDefine::UI_TOOLTIP_ITEM_EQUIP, KeUIManager::Instance().WindowOf<KeUIInvenMain>());
  if (!tooltip) return;
  List<Ref<KeEquipItemData>> worn;
  if (const auto wearer = Data().GetCharById(wearerId)) {
    for (const auto& slot : wearer->Equipments) {
      // A slot whose idx leads to no piece is left out, so the list holds worn pieces only and is
      // not indexed by slot.
      if (const auto item = Data().Equip->Get(slot->equip_idx)) worn.push_back(item);
    }
  }
  // The wearer goes in before SetTooltip, which reads the id to decide on reforging and on the
  // buttons. Set afterwards, it would leave the piece drawn as if nobody wore it.
  tooltip->SetCharId(wearerId);
  tooltip->SetTooltip(ETooltipType::Mine, equip, worn);
}

// Works on the piece's own list and returns a reference to it, not a copy. The null entries must
// go before the sort, since the comparison reads both sides. Sorting by option keeps the lines in
// the same order at each redraw.
List<Ref<EquipOptionProto>>& KeUITooltip_ItemEquip::SetOptList(KeEquipItemData& equip) {
  std::erase(equip.Options, nullptr);
  std::ranges::sort(equip.Options, [](const auto& a, const auto& b) { return a->opt < b->opt; });
  return equip.Options;
}

void KeUITooltip_ItemEquip::OnUnload() {
  KeUITooltip_ItemEquipBase::OnUnload();
  // The window may be used again, and the next piece must not be taken as worn by the last
  // character.
  m_iCharId = 0;
}

void KeUITooltip_ItemEquip::SetTooltip(ETooltipType eType, Ref<KeEquipItemData> equip,
                                       List<Ref<KeEquipItemData>> listEquipChar) {
  m_EType = eType;
  // The menu and the foot belong to the player's own pieces; other kinds of tooltip only show.
  m_goItemTooltipMenuRoot->SetActive(eType == ETooltipType::Mine);
  m_goFootRoot->SetActive(eType == ETooltipType::Mine);
  m_ListEquipChar = std::move(listEquipChar);
  ItemEquipTables(equip);
  // The sections below read the piece and its row without checking, so a piece that the tables do
  // not know ends here.
  if (!m_Equip || !m_tableItemEquip) return;
  ItemEquipInfo();
  SetEquipStat();
  SetEquipGodOpt();
  SetEquipItemSetInfo();
  UpdateBtn();
}

// The growth windows above change the piece shown here; it is drawn again once the whole change is in.
void KeUITooltip_ItemEquip::OnStart() {
  KeUITooltip_ItemEquipBase::OnStart();
  Data().Events->ItemsChanged.Subscribe(this, [this] {
    // The piece is read when the late update runs, not when the event comes, so the redraw is of
    // whatever the tooltip holds by then.
    if (IsOpened()) RunOnLateUpdate([this] { RefreshEquip(m_Equip); });
  });
}

void KeUITooltip_ItemEquip::RefreshEquip(Ref<KeEquipItemData> equip) {
  // The worn list is passed by value, so SetTooltip moves a copy into the member and not the
  // member into itself.
  if (equip) SetTooltip(m_EType, equip, m_ListEquipChar);
}

void KeUITooltip_ItemEquip::SetEquipStat() {
  const auto& row = *m_tableItemEquip;
  const int stat = m_tableItemEquipType ? m_tableItemEquipType->Stat : 0;
  // Over-enchant steps count only for a piece whose row allows them, whatever number the piece
  // carries.
  const int upgrade = row.OverEnct ? m_Equip->OverEnchantUpgrade : 0;
  // The base stat comes first and the growth in brackets. With a base of 100, 5 a step, enchant 10
  // and two over-enchant steps, it reads 100 and then (60), from 10 * 5 + 2 * 5. The factors are
  // widened before they are multiplied, so a large product does not overflow an int.
  m_txBaseOpt->SetText(
      GetString(kTextStatLine, StatusName(stat), ToNumberString(row.BaseStat)) + " (" +
      ToNumberString(std::int64_t{m_Equip->Enchant} * row.AddStat + std::int64_t{upgrade} * row.AddStat) + ")");

  const auto wearer = Data().GetCharById(m_iCharId);
  // The main character may reforge at any awakening, while others must have reached the grade in
  // the constants: for a grade of 3, awakening 2 is refused and 3 accepted. Without a wearer it is
  // false. The answer is kept for OnBtnReforge, so this has to run before the button can be
  // pressed.
  m_canReforge =
      m_iCharId != 0 && (KeUtils::IsMainChar(m_iCharId) ||
                         (wearer && wearer->AwakenLv >= KeTableManager::Instance().GameConstant()->CharReforgeGrade));
  const bool hasReforge = m_Equip->Reforge >= 1;
  // The lock stands for a piece not yet reforged, whether or not its wearer may reforge it.
  m_goReforgeLockIcon->SetActive(!hasReforge);
  if (hasReforge) {
    // The reforge window's presenter does the sum, so that the formula lives in one place.
    const float bonus = KeUITooltip_ItemEquipReforge::ReforgePresenter::CalcReforgeStat(
        m_Equip->Reforge, m_Equip->Enchant, row, m_tableItemEquipType.Get());
    m_txReforge->SetText(GetString(kTextStatValue, StatusName(stat), Formatted(stat, bonus)));
    m_txReforgeLv->SetText("Lv : " + ToNumberString(m_Equip->Reforge));
  } else {
    m_txReforge->SetText("");
    m_txReforgeLv->SetText("");
  }
  const Color color =
      hasReforge ? KeUtils::HexToColor(m_canReforge ? kReforgeOn : kReforgeOff) : Color::FromBytes(255, 255, 255);
  m_txReforge->SetColor(color);
  m_txReforgeLv->SetColor(color);

  // A redraw may need fewer lines than the last one, so all are hidden before any is filled.
  for (const auto& line : m_txSubStat) line->SetActive(false);
  const auto& options = SetOptList(*m_Equip);
  const int mainStatNum = m_tableItemEquipGrade ? m_tableItemEquipGrade->MainStatNum : 0;
  // The layout has so many rows; a grade that asks for more shows what fits.
  for (int i = 0; i < std::min(mainStatNum, m_txSubStat.Count()); ++i) {
    // The grade promises more stats than the piece has. With four promised and three options,
    // three lines are shown, the mismatch is logged once and the loop ends.
    if (i >= options.Count()) {
      KeDebug::LogError(
          Format("[KeUITooltip_ItemEquip/TabEquStat]Table item equ grade main stat num: {0}, equip option count: {1}",
                 mainStatNum, options.Count()));
      break;
    }
    m_txSubStat[i]->SetActive(true);
    // The option's number doubles as the id of its status row, which gives the name and the
    // format.
    const int opt = static_cast<int>(options[i]->opt);
    if (opt != static_cast<int>(EquipOptType::EOT_NONE)) {
      m_txSubStat[i]->SetText(
          GetString(kTextStatLine, StatusName(opt), Formatted(opt, static_cast<float>(options[i]->value))));
    }
  }
  m_goNoSubStat->SetActive(options.empty());
}

void KeUITooltip_ItemEquip::SetEquipGodOpt() {
  if (const auto type = m_tableItemEquipType) {
    GodOptInfo(m_Equip->GodOption1, type->GodOpt1Stat, type->GodOpt1Base, type->GodOpt1Add, m_goGodOpt1_Close,
               m_goGodOpt1_Open, m_txGodOpt1_Lv, m_txGodOpt1_Status);
    GodOptInfo(m_Equip->GodOption2, type->GodOpt2Stat, type->GodOpt2Base, type->GodOpt2Add, m_goGodOpt2_Close,
               m_goGodOpt2_Open, m_txGodOpt2_Lv, m_txGodOpt2_Status);
  }
  // The jewels are drawn from here; SetTooltip has no call of its own for them.
  SetJewelIcon();
}

// The base is added once, on top of the levels: with a base of 5 and 2 a level, level 1 gives 7
// and level 3 gives 11. Level 0 shows the closed node and leaves the texts alone.
void KeUITooltip_ItemEquip::GodOptInfo(int level, int stat, float base, float add, Handle<Node> closed,
                                       Handle<Node> open, Handle<Text> levelText, Handle<Text> statText) {
  closed->SetActive(level == 0);
  open->SetActive(level >= 1);
  if (level < 1) return;
  levelText->SetText("Lv : " + ToNumberString(level));
  statText->SetText(
      GetString(kTextStatValue, StatusName(stat), Formatted(stat, static_cast<float>(level) * add + base)));
}

void KeUITooltip_ItemEquip::SetJewelIcon() {
  // The five lists are indexed together, so the shortest sets the limit.
  const int slots = std::min({m_goJewelLock.Count(), m_goJewelEmpty.Count(), m_goJewel.Count(),
                              m_trJewelIconRoot.Count(), m_txJewelOpt.Count()});
  // Each socket starts out locked and without an icon, and those the piece has opened are then
  // changed. For jewels 0 and 12, the first socket shows as empty, the second holds jewel 12, and
  // the rest stay locked.
  for (int i = 0; i < slots; ++i) {
    m_goJewelLock[i]->SetActive(true);
    m_goJewelEmpty[i]->SetActive(false);
    m_goJewel[i]->SetActive(false);
    KeAssetManager::Instance().PutAssetChild(m_trJewelIconRoot[i]);
  }
  // The server may send more sockets than a piece has; those beyond the fourth are not shown.
  for (int i = 0; i < std::min(m_Equip->Jewels.Count(), slots); ++i) {
    const int jewelId = m_Equip->Jewels[i];
    m_goJewelLock[i]->SetActive(false);
    m_goJewelEmpty[i]->SetActive(jewelId == 0);
    m_goJewel[i]->SetActive(jewelId > 0);
    const auto jewel = jewelId > 0 ? Tables().ItemJewel()[jewelId] : nullptr;
    if (!jewel) continue;
    const auto type = Tables().ItemJewelType()[jewel->Type];
    const int stat = type ? type->Stat : 0;
    m_txJewelOpt[i]->SetText(GetString(kTextStatValue, StatusName(stat), Formatted(stat, jewel->StatVal)));
    if (const auto icon =
            KeUIUtils::CreateItemCell<KeUISIconItemJewel>(m_trJewelIconRoot[i], KeDefine::ITEM_ICON_JEWEL)) {
      icon->SetItemJewel(jewel, -1);
      icon->SetSubInfoActive(false);
    }
  }
}

// A step has two rows in the layout, one for reached and one for not reached, and at most one of
// them is shown. With three pieces of the set counted and steps at 2 and 4, the first is lit and
// the second dim.
void KeUITooltip_ItemEquip::SetEquipItemSetInfo() {
  for (const auto& row : m_goEnableSetOtp) row->SetActive(false);
  for (const auto& row : m_goDisableSetOtp) row->SetActive(false);
  m_goNoSetOpt->SetActive(!m_tableItemEquipSet);
  if (!m_tableItemEquipSet) return;
  const auto& set = *m_tableItemEquipSet;
  const int steps = std::min(
      {set.Count.Count(), set.Stat.Count(), set.Val.Count(), m_goEnableSetOtp.Count(), m_goDisableSetOtp.Count()});
  for (int i = 0; i < steps; ++i) {
    // A count of 0 is a step that the set does not use. It is skipped and not the end, so later
    // steps still show.
    if (set.Count[i] == 0) continue;
    const Handle<Node> row = m_iSetItemCount < set.Count[i] ? m_goDisableSetOtp[i] : m_goEnableSetOtp[i];
    row->SetActive(true);
    const auto label = row->Find("Cap_SetOptValue");
    if (!label) break;
    label->Get<Text>()->SetText(
        GetString(kTextSetStep, set.Count[i], StatusName(set.Stat[i]), Formatted(set.Stat[i], set.Val[i])));
  }
}

// A piece worn by someone offers taking it off; one in the bag, selling and putting it on.
void KeUITooltip_ItemEquip::UpdateBtn() {
  const EGameState state = CurrentState();
  // Both ids are needed. A piece that someone wears, opened without a wearer, is treated like one
  // in the bag.
  const bool isWorn = m_Equip->CharId >= 1 && m_iCharId != 0;
  // In the bag the two groups exclude each other. On the character screen the second shows even
  // for a piece nobody wears, and in other states an unworn piece gets neither.
  m_goFromInven->SetActive(state == EGameState::Inven && !isWorn);
  m_goFromChar->SetActive(state == EGameState::Character || isWorn);
  // A swap picks from the character screen's list, so a piece worn and seen from the bag offers none.
  SetActiveIfAny(m_goFromChar->Find("Exchange"), state == EGameState::Character);
  // A reset needs at least two options. SetEquipStat has already taken the null entries out of the
  // list, so they do not count here.
  if (const auto button = m_btnOptReset->Get<Button>()) button->SetInteractable(m_Equip->Options.Count() > 1);
  SetActiveIfAny(m_goBtnOverEnchant, m_tableItemEquip->OverEnct);
}

// Gives null when the screen is refused or the popup does not open, so each caller tests the
// window before it calls Init.
template <class T>
Handle<T> KeUITooltip_ItemEquip::OpenGrowth(std::string_view path) {
  if (!KeUIUtils::RequireScreen(path)) return nullptr;
  const auto window = KeUIManager::Instance().OpenPopup<T>(path, this);
  if (window) window->Options = EUIWindowOption::ExclusiveInLayer;
  return window;
}

void KeUITooltip_ItemEquip::OnBtnEnchant() {
  // The table's row count is taken as the highest level: with 15 rows, a piece at 14 may go on and
  // one at 15 may not.
  if (m_Equip->Enchant >= Tables().ItemEquipEnct().Count()) return KeUIUtils::DrawLineMsg(GetString(kTextHighestLevel));
  if (const auto window = OpenGrowth<KeUITooltip_ItemEquipEnchant>(KeDefine::UI_TOOLTIP_ITEM_EQUIP_ENCHANT)) {
    window->Init(m_Equip, m_ListEquipChar);
  }
}

void KeUITooltip_ItemEquip::OnBtnOverEnchant() {
  // The piece is checked before the player's level, so a piece that can never be over-enchanted
  // does not send the player off to gain levels.
  if (!m_tableItemEquip->OverEnct) return KeUIUtils::DrawLineMsg(GetString(kTextNoOverEnchant));
  const int level = Tables().ContentsOpen().GetLevelByType(static_cast<EContentsOpen>(kOverEnchantContent));
  if (Data().User->Lv.Value() < level) return KeUIUtils::DrawLineMsg(GetString(kTextOpensAtLevel, level));
  if (const auto window = OpenGrowth<KeUITooltip_ItemEquipOverEnchant>(KeDefine::UI_TOOLTIP_ITEM_EQUIP_OVERENCHANT)) {
    window->Init(m_Equip, m_ListEquipChar);
    window->HideResult();
  }
}

void KeUITooltip_ItemEquip::OnBtnReforge() {
  // Relies on what SetEquipStat last worked out for this wearer, and the message names the grade
  // needed.
  if (!m_canReforge)
    return KeUIUtils::DrawLineMsg(
        GetString(kTextReforgeFromAwaken, KeTableManager::Instance().GameConstant()->CharReforgeGrade));
  if (m_Equip->Reforge >= Tables().ItemEquipReforge().Count()) {
    return KeUIUtils::DrawLineMsg(GetString(kTextHighestLevel));
  }
  if (const auto window = OpenGrowth<KeUITooltip_ItemEquipReforge>(KeDefine::UI_TOOLTIP_ITEM_EQUIP_REFORGE)) {
    window->Init(m_Equip, m_ListEquipChar);
  }
}

// This button and the next three have no conditions of their own; only OpenGrowth can turn them
// down.
void KeUITooltip_ItemEquip::OnBtnGodOpt() {
  if (const auto window = OpenGrowth<KeUITooltip_ItemEquipGodOpt>(KeDefine::UI_TOOLTIP_ITEM_EQUIP_GODOPT)) {
    window->Init(m_Equip, m_ListEquipChar);
  }
}
void KeUITooltip_ItemEquip::OnBtnJewel() {
  if (const auto window = OpenGrowth<KeUITooltip_ItemEquipJewel>(KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWEL)) {
    window->Init(m_Equip, m_ListEquipChar);
  }
}
void KeUITooltip_ItemEquip::OnBtnOptReset() {
  if (const auto window = OpenGrowth<KeUITooltip_ItemEquipOptReset>(KeDefine::UI_TOOLTIP_ITEM_EQUIP_OPTRESET)) {
    window->Init(m_Equip, m_ListEquipChar);
  }
}
void KeUITooltip_ItemEquip::OnBtnInherit() {
  if (const auto window = OpenGrowth<KeUITooltip_ItemEquipInherit>(KeDefine::UI_TOOLTIP_ITEM_EQUIP_INHERIT)) {
    window->Init(m_Equip, m_ListEquipChar);
  }
}

void KeUITooltip_ItemEquip::OnBtnInvenItemSell() {
  const auto equip = m_Equip;
  // Holds the piece itself and not the tooltip, because it closes the tooltip first and may also
  // run later, from the message box.
  const auto sell = [equip] {
    KeUIManager::Instance().CloseIfOpen<KeUITooltip_ItemEquip>();
    if (const auto window = KeUIManager::Instance().OpenPopup<KeUIItemSellEquip>(KeDefine::UI_ITEM_SELL_EQUIP)) {
      window->Init(equip);
    }
  };
  // Grades below the warning grade go straight to the sale, and those at or above it ask first.
  // With a warning grade of 4, grade 3 is not questioned and grade 4 is.
  if (m_tableItemEquip->Grade < KeTableManager::Instance().GameConstant()->ItemSellWarningGrade) return sell();
  KeUIUtils::DrawMessageBox(GetString(kTextSellTitle), GetString(kTextSellWarning), EMessageBox::Ok_Cancel, sell);
}

// Only the character tab lists what else fits the slot; from the bag there is nothing to change for.
void KeUITooltip_ItemEquip::OnBtnEquExchange() {
  if (!KeUIManager::Instance().WindowOf<KeUICharacter>()) return;
  const auto list =
      KeUIManager::Instance().OpenPopup<KeUISItemEquipExchangeList>(KeDefine::UI_TOOLTIP_ITEM_EQUIP_EXCHANGELIST, this);
  if (!list) return;
  list->SetCharId(m_iCharId)->SetBaseEquip(m_Equip)->SetExChangeList(m_ListEquInven);
}

// From the bag a piece goes onto the daughter in her current job, if it suits her.
void KeUITooltip_ItemEquip::OnBtnEqu() {
  const auto wearer = Data().MainChar;
  if (!wearer || !m_tableItemEquipType) return;
  const auto job = static_cast<JobType>(m_tableItemEquipType->JobType);
  // A job type of zero fits any job. Otherwise it must match the job she has now.
  if (job != JobType{} && job != wearer->JobType) return KeUIUtils::DrawLineMsg(GetString(kTextWrongJob));
  if (!KeDataRules::IsEquipLv(m_tableItemEquip)) return KeUIUtils::DrawLineMsg(GetString(kTextLevelTooLow));
  CharEquipAsync(wearer->CharId, m_Equip->Idx);
}

// The idx is taken by value, as the coroutine outlives the call that started it.
Task<> KeUITooltip_ItemEquip::CharEquipAsync(int charId, std::string equipIdx) {
  // Read before the request, while the character still has her old parameters, so that the message
  // can show the difference.
  const auto before = ParametersOf(charId);
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharEquipReq{.char_id = charId, .equip_idx = equipIdx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  if (before && res->char_info) KeUIUtils::DrawLineMsg_CharParameter(before, res->char_info->char_param, true);
  Data().UpdateChar(res->char_info);
  // Putting a piece on may push another one out of the slot, so both go into the data together.
  Data().Equip->Update(res->equip_item, res->unequip_item);
  // The data above is updated even if the tooltip was closed during the wait; only closing it
  // needs the window to be there.
  if (context.IsValid()) Close();
}

// The request names the character the tooltip was opened for, not the one recorded on the piece.
void KeUITooltip_ItemEquip::OnBtnUnEqu() { CharUnequipAsync(m_iCharId, m_Equip->Idx); }

Task<> KeUITooltip_ItemEquip::CharUnequipAsync(int charId, std::string equipIdx) {
  const auto before = ParametersOf(charId);
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharUnequipReq{.char_id = charId, .equip_idx = equipIdx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  if (before && res->char_info) KeUIUtils::DrawLineMsg_CharParameter(before, res->char_info->char_param, false);
  Data().UpdateChar(res->char_info);
  // Nothing is put on here, so the first place is null and only the removed piece is updated.
  Data().Equip->Update(nullptr, res->unequip_item);
  if (context.IsValid()) Close();
}

}  // namespace kest
