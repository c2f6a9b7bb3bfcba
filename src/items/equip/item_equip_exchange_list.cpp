/*
 * Lets the player swap a character's worn piece for another from a list. The list window keeps the
 * character id, the worn piece and the current choice; it sorts the candidates, fills the scroll
 * cells and preselects the first. A tap on a cell goes back to the window, which alone decides
 * which cell is highlighted. Confirming sends the request, and the player data is updated from the
 * reply before the window closes.
 */
#include "items/equip/item_equip_exchange_list.h"

#include <algorithm>
#include <tuple>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/items/equip_power.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_item_equip.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "net/api_server.h"
#include "protocol/character_item/equipping.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextBattlePoint = 2000490;
constexpr int kTextSetCount = 2000141;
constexpr int kTextNothingChosen = 2000318;
constexpr int kSubStats = 4;

std::string StatusName(int statusId) {
  const auto row = Tables().Status()[statusId];
  return row ? GetString(row->Name) : "";
}

std::string Formatted(int statusId, int value) {
  const auto row = Tables().Status()[statusId];
  return KeUIUtils::ConvertFormatString(row ? row->Format : 0, static_cast<float>(value));
}

// Options are found by their number, not by their position, and the list may hold null entries.
// Null means the piece lacks that stat.
Ref<EquipOptionProto> OptionOf(const List<Ref<EquipOptionProto>>& options, int opt) {
  for (const auto& option : options) {
    if (option && static_cast<int>(option->opt) == opt) return option;
  }
  return nullptr;
}

// A missing row, child or label is passed over without effect, so callers need not check the
// layout.
void SetTextOf(const Handle<Node>& row, std::string_view child, std::string text) {
  const auto node = row ? row->Find(child) : Handle<Node>{};
  if (const auto label = node ? node->Get<Text>() : Handle<Text>{}) label->SetText(std::move(text));
}

int MainStatOf(const Ref<KeTableItemEquData>& row) { return row ? row->BaseStat : 0; }

}  // namespace

KEST_REGISTER(KeUISItemEquipExchange, KeAsset) {
  KEST_FIELDS(m_ItemEquipPos, m_txName, m_txJob, m_txBattlePoint, m_txSetItemName, m_goSelect, m_goBase,
              m_goBaseMainStat, m_goBaseSubStat, m_goCompare, m_goCompareMainStat, m_goCompareSubStat);
  KEST_HANDLERS(OnBtnSelect);
}

// Looks up the worn piece's row and options ahead of time for ShowComparedStats, so it has to run
// before SetItemEquipExchange. Null empties all three, which also drops what a reused cell held
// from its last use.
void KeUISItemEquipExchange::SetBaseEquip(Ref<KeEquipItemData> equip) {
  m_BaseEquip = equip;
  m_tableEquipBase = equip ? Tables().ItemEquip()[equip->Id] : nullptr;
  m_listEquipOtpBase = equip ? KeUITooltip_ItemEquip::SetOptList(*equip) : List<Ref<EquipOptionProto>>{};
}

void KeUISItemEquipExchange::SetItemEquipExchange(Ref<KeEquipItemData> equip, long lCurCharIdx, bool bIsCompare) {
  m_Equip = equip;
  m_lCurCharIdx = lCurCharIdx;
  m_tableEquip = equip ? Tables().ItemEquip()[equip->Id] : nullptr;
  // The Show methods below read the table row without checking it, so a null piece or an unknown
  // id must stop here.
  if (!m_tableEquip) return;
  ShowNameAndType();
  ShowIcon();
  ShowSet();
  m_goCompare->SetActive(bIsCompare);
  m_goBase->SetActive(!bIsCompare);
  bIsCompare ? ShowComparedStats() : ShowPlainStats();
}

void KeUISItemEquipExchange::ShowNameAndType() {
  m_txName->SetText(GetString(m_tableEquip->Name));
  const auto type = Tables().ItemEquipType()[m_tableEquip->Type];
  std::string line = type ? GetString(type->Name) : "";
  // JobType 0 means the type is tied to no job. A type named Sword with the job Knight reads
  // (Sword,Knight), and without a job it reads (Sword).
  if (type && type->JobType != 0) {
    const auto job = Tables().JobType()[type->JobType];
    line += "," + (job ? GetString(job->Name) : "");
  }
  m_txJob->SetText("(" + line + ")");
  m_txBattlePoint->SetText(GetString(kTextBattlePoint, ToNumberString(EquipPower(Tables(), *m_Equip))));
}

void KeUISItemEquipExchange::ShowIcon() {
  // Scroll cells are filled again and again with different pieces, so the old icon has to go back
  // first or icons would pile up in the same place.
  if (m_uiIconItemEquip) m_uiIconItemEquip->PutAsset();
  m_uiIconItemEquip = KeUIUtils::CreateItemCell<KeUISIconItemEquip>(m_ItemEquipPos, KeDefine::ITEM_ICON_EQUIP);
  if (!m_uiIconItemEquip) return;
  m_uiIconItemEquip->SetItemEquip(m_Equip);
  m_uiIconItemEquip->BtnActive(false);
}

void KeUISItemEquipExchange::ShowSet() {
  const auto set = m_tableEquip->Set != 0 ? Tables().ItemEquipSet()[m_tableEquip->Set] : nullptr;
  // The text is cleared, not left alone, because a reused cell may still show the set of its
  // previous piece.
  if (!set) return m_txSetItemName->SetText("");
  // What the character the list is for wears; a piece in the bag is worn by no one.
  const auto worn =
      m_lCurCharIdx == 0
          ? List<Ref<KeEquipItemData>>{}
          : Data().Equip->Items.Where([this](const auto& piece) { return piece && piece->CharId == m_lCurCharIdx; });
  const SetCount count = WornOfSet(Tables(), m_tableEquip->Set, worn);
  m_txSetItemName->SetText(GetString(set->Name) + " " + GetString(kTextSetCount, count.worn, count.whole));
}

void KeUISItemEquipExchange::ShowPlainStats() {
  const auto type = Tables().ItemEquipType()[m_tableEquip->Type];
  const int mainStat = type ? type->Stat : 0;
  SetTextOf(m_goBaseMainStat, "Cap", StatusName(mainStat));
  SetTextOf(m_goBaseMainStat, "Val", ToNumberString(m_tableEquip->BaseStat));
  const auto& options = KeUITooltip_ItemEquip::SetOptList(*m_Equip);
  // Options are numbered from 1 and rows from 0, so option 1 fills row 0. A stat the piece lacks
  // shows as 0.
  for (int opt = 1; opt <= kSubStats && m_goBaseSubStat.HasIndex(opt - 1); ++opt) {
    const auto& row = m_goBaseSubStat[opt - 1];
    row->SetActive(true);
    const auto option = OptionOf(options, opt);
    SetTextOf(row, "Val", option ? Formatted(opt, option->value) : "0");
  }
}

void KeUISItemEquipExchange::ShowComparedStats() {
  const auto type = Tables().ItemEquipType()[m_tableEquip->Type];
  SetTextOf(m_goCompareMainStat, "Cap", StatusName(type ? type->Stat : 0));
  const int baseStat = m_tableEquip->BaseStat;
  // The mark follows the difference, but the text is the candidate's own value: 150 against a worn
  // 120 gives +30, so the up mark shows 150. With no row for the worn piece its stat counts as 0.
  SetMark(m_goCompareMainStat, baseStat - MainStatOf(m_tableEquipBase), baseStat, "");
  if (!m_BaseEquip) return;
  const auto& options = KeUITooltip_ItemEquip::SetOptList(*m_Equip);
  for (int opt = 1; opt <= kSubStats && m_goCompareSubStat.HasIndex(opt - 1); ++opt) {
    const auto& row = m_goCompareSubStat[opt - 1];
    row->SetActive(true);
    const auto now = OptionOf(options, opt);
    const auto old = OptionOf(m_listEquipOtpBase, opt);
    const std::string text = now ? Formatted(opt, now->value) : "";
    // The raw values are compared and the formatted one is shown. A candidate with 30 against 45
    // gives -15 and the down mark with 30. If the candidate lacks the stat, the difference is -45,
    // the text is empty and SetMark falls back to the value 0.
    SetMark(row, (now ? now->value : 0) - (old ? old->value : 0), 0, text);
  }
}

void KeUISItemEquipExchange::SetMark(Handle<Node> go, int iCompare, int iValue, std::string stValue) {
  if (!go) return;
  const std::string shown = stValue.empty() ? ToNumberString(iValue) : stValue;
  const std::pair<std::string_view, bool> marks[] = {
      {"ValChange/Up", iCompare > 0}, {"ValChange/Down", iCompare < 0}, {"ValChange/Same", iCompare == 0}};
  // Exactly one of the three conditions holds, so the other marks are switched off and a reused
  // row keeps no stale arrow. Only the mark that is on gets its text.
  for (const auto& [path, on] : marks) {
    const auto mark = go->Find(path);
    if (!mark) continue;
    mark->SetActive(on);
    if (!on) continue;
    if (const auto label = mark->GetInChildren<Text>()) label->SetText(shown);
  }
}

void KeUISItemEquipExchange::SelectActive(bool on) {
  m_bIsSelect = on;
  m_goSelect->SetActive(on);
}

void KeUISItemEquipExchange::OnBtnSelect() {
  // The worn piece's own cell compares against itself and chooses nothing.
  if (!m_Equip || (m_BaseEquip && m_BaseEquip->Idx == m_Equip->Idx)) return;
  // The cell does not highlight itself: the window records the choice and then refreshes the
  // cells, which also clears the previous highlight.
  if (const auto list = KeUIManager::Instance().FindByClass<KeUISItemEquipExchangeList>()) list->UpdateSelect(m_Equip);
}

void KeUISItemEquipExchange::PutAsset() {
  if (m_uiIconItemEquip) m_uiIconItemEquip->PutAsset();
  // The handle is dropped so that the next ShowIcon or PutAsset on this cell does not return the
  // same icon twice.
  m_uiIconItemEquip = nullptr;
  KeAsset::PutAsset();
}

KEST_REGISTER(KeUISItemEquipExchangeList, KeUIWindow) {
  KEST_FIELDS(m_EquInfoPos, m_ScvItemExchange, goEmptyInInven);
  KEST_OPTIONAL_FIELDS(m_Win);
  KEST_HANDLERS(OnBtnEquip, Close);
}

Handle<KeUISItemEquipExchangeList> KeUISItemEquipExchangeList::SetCharId(int charId) {
  m_iCurCharId = charId;
  return this;
}

Handle<KeUISItemEquipExchangeList> KeUISItemEquipExchangeList::SetBaseEquip(Ref<KeEquipItemData> equip) {
  m_BaseEquip = equip;
  // The cell for the worn piece is fetched once and reused by later calls, until closing the
  // window returns it.
  if (!m_BaseEquipItem) {
    m_BaseEquipItem = KeAssetManager::Instance().GetAsset<KeUISItemEquipExchange>(
        EAssetType::UI, KeDefine::UI_ITEM_EQUIP_EXCHANGEITEM, m_EquInfoPos);
  }
  if (!m_BaseEquipItem || !equip) return this;
  // Against itself, so that a tap on it chooses nothing.
  m_BaseEquipItem->SetBaseEquip(equip);
  m_BaseEquipItem->SetItemEquipExchange(equip, m_iCurCharId, false);
  m_BaseEquipItem->SelectActive(false);
  return this;
}

Handle<KeUISItemEquipExchangeList> KeUISItemEquipExchangeList::SetExChangeList(List<Ref<KeEquipItemData>> list) {
  m_ListEquExchange = std::move(list);
  // An open window is set up again at once to show the new list; before opening, the list is only
  // stored.
  if (IsOpened()) OnSetupView();
  return this;
}

// Tuples compare field by field, so the enchant matters only when the first three are equal: a
// piece with Bp 500 and level 40 comes before one with Bp 500 and level 30, whatever their
// enchants. A piece without a table row counts as zeros and sinks towards the end. The sort is not
// stable, so full ties may change places.
void KeUISItemEquipExchangeList::SortCandidates(List<Ref<KeEquipItemData>>& list) {
  const auto key = [](const Ref<KeEquipItemData>& item) {
    const auto row = Tables().ItemEquip()[item->Id];
    return row ? std::tuple{row->Bp, row->Lv, row->Grade, item->Enchant} : std::tuple{0, 0, 0, item->Enchant};
  };
  std::ranges::sort(list, [&](const auto& a, const auto& b) { return key(a) > key(b); });
}

// An upgrade counts only where the chosen piece has none at all: enchant 5 against 0 is enough,
// while 5 against 1 is not. An empty slot, passed as null, has nothing to carry.
bool KeUISItemEquipExchangeList::CarriesUpgrade(const KeEquipItemData* worn, const KeEquipItemData& chosen) {
  if (!worn) return false;
  return (worn->Enchant >= 1 && chosen.Enchant == 0) || (worn->GodOption1 >= 1 && chosen.GodOption1 == 0) ||
         (worn->GodOption2 >= 1 && chosen.GodOption2 == 0) || (!worn->Jewels.empty() && chosen.Jewels.empty());
}

void KeUISItemEquipExchangeList::OnStart() {
  KeUIWindow::OnStart();
  // The window is pooled: this lasts through every use.
  OnCloseAsObservable().Subscribe(this, [this] {
    m_BaseEquip = nullptr;
    m_SelectEquip = nullptr;
    if (m_BaseEquipItem) m_BaseEquipItem->PutAsset();
    m_BaseEquipItem = nullptr;
  });
}

void KeUISItemEquipExchangeList::OnSetupView() {
  m_EquInfoPos->SetActive(m_BaseEquip != nullptr);
  // Sorting comes before the cells are filled, because a cell finds its piece by index in this
  // list, and because the first entry is preselected below as the strongest.
  SortCandidates(m_ListEquExchange);
  goEmptyInInven->SetActive(m_ListEquExchange.empty());
  if (m_ListEquExchange.empty()) {
    m_ScvItemExchange->SetScroll(0);
    return m_ScvItemExchange->ClearCells();
  }
  m_ScvItemExchange->SetItems(m_ListEquExchange.Count(),
                              Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }));
  if (m_Win) KeTutorialManager::Instance().SetAniWin(m_Win);
  UpdateSelect(m_ListEquExchange[0]);
}

void KeUISItemEquipExchangeList::OnUpdateItem(int index, Handle<Node> go) {
  const auto cell = go ? go->Get<KeUISItemEquipExchange>() : Handle<KeUISItemEquipExchange>{};
  if (!cell || !m_ListEquExchange.HasIndex(index)) return;
  const auto& equip = m_ListEquExchange[index];
  cell->SetBaseEquip(m_BaseEquip);
  cell->SetItemEquipExchange(equip, m_iCurCharId, m_BaseEquip != nullptr);
  // The highlight is set again on each fill, since a cell that scrolls into view may last have
  // shown another piece. Idx is compared because two pieces can share the same Id.
  cell->SelectActive(m_SelectEquip && m_SelectEquip->Idx == equip->Idx);
}

void KeUISItemEquipExchangeList::UpdateSelect(Ref<KeEquipItemData> equip) {
  m_SelectEquip = equip;
  for (const auto& cell : m_ScvItemExchange->GetNode()->GetAllInChildren<KeUISItemEquipExchange>()) {
    cell->SelectActive(equip && cell->Shown() && cell->Shown()->Idx == equip->Idx);
  }
}

void KeUISItemEquipExchangeList::OnBtnEquip() {
  if (!m_SelectEquip) return KeUIUtils::DrawLineMsg(GetString(kTextNothingChosen));
  // The id is -1 until SetCharId has run, and then no request is sent.
  if (m_iCurCharId < 0) return;
  CharEquipAsync(m_iCurCharId, m_SelectEquip, m_BaseEquip);
}

// The pieces are taken by value, so they outlive the wait even if the window closes meanwhile and
// drops its own references.
Task<> KeUISItemEquipExchangeList::CharEquipAsync(int charId, Ref<KeEquipItemData> chosen, Ref<KeEquipItemData> worn) {
  const auto character = Data().GetCharById(charId);
  // The old parameters are taken before the request so that the message can set them against the
  // new ones; for an unknown character they are null and the message is left out.
  const auto before = character ? character->Parameters : nullptr;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, CharEquipReq{.char_id = charId, .equip_idx = chosen->Idx, .is_inherit = true});
  if (result == KTResult::KTR_SUCCESS) {
    // Read before the update, which moves the upgrades over.
    const bool carried = CarriesUpgrade(worn ? &*worn : nullptr, *chosen);
    if (before && res->char_info) KeUIUtils::DrawLineMsg_CharParameter(before, res->char_info->char_param, carried);
    Data().UpdateChar(res->char_info);
    Data().Equip->Update(res->equip_item, res->unequip_item);
    if (KeTutorialManager::Instance().IsPlaying()) KeTutorialManager::Instance().CheckTutorialStep();
  }
  // Reached after a failed request too, so the tooltip and the window close either way. The check
  // on the context comes first because the window may have gone during the wait.
  KeUIManager::Instance().CloseIfOpen<KeUITooltip_ItemEquip>();
  if (context.IsValid()) Close();
}

}  // namespace kest
