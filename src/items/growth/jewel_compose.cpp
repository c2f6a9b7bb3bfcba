/*
 * Merges jewels of one level into the next, either a chosen number of times or through all levels
 * of the kind at once. Init fixes the stack to work from and its size, OnSetupView draws it, and
 * each step of the count control goes through CheckCount to UpdateCompose, which refreshes counts
 * and price. For the compose-all button, IsMaxCompose works out whether anything can be made and
 * the total gold, and SetDataForComposeMax builds the before and after lists for the popup. Both
 * requests apply the server's changes and share AfterCompose for the piece and the open jewel
 * tooltip.
 */
#include "items/growth/jewel_compose.h"

#include <algorithm>

#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/growth/equip_jewel.h"
#include "items/icons/icon_stacks.h"
#include "items/inventory/item_box.h"
#include "items/inventory/item_compose.h"
#include "net/api_server.h"
#include "protocol/character_item/jewel.h"
#include "protocol/core/item.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/balance.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUITooltip_ItemJewel;

namespace {

constexpr int kTextHeldOfNeeded = 2000132;
constexpr int kTextTooFew = 2000307;
constexpr int kTextNoGold = 2000306;
constexpr int kTextComposeAll = 2000462;
constexpr int kTextComposed = 2003563;
// Jewels used up for one of the next level; caps, needs and both compose-all calculations rest on
// it.
constexpr int kPerCompose = 2;
constexpr char kSoundMix[] = "Sound/UI/Jewel_Mix";
constexpr char kShortHeld[] = "<color=red>{0}</color>";
constexpr Color kShort = Color::FromBytes(251, 75, 75, 255);
// The panel is light, so the usual white would not read on it.
constexpr Color kEnoughColour = Color::FromBytes(79, 71, 75, 255);

// Price of one compose at the given level, or 0 when the level has no row.
std::int64_t CompGold(int level) {
  const auto row = Tables().ItemJewelLv()[level];
  return row ? row->CompGold : 0;
}

std::string LevelLine(int level) { return "Lv. " + std::to_string(level); }

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipJewelCompose, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_BeforeJewelIcon, m_AfterJewelIcon, m_txBeforeJewelLv, m_txAfterJewelLv, m_txReqGold, m_txComposeCount,
              m_txBeforeJewelCount, m_txAfterJewelCount, goEnchantCount);
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnBtnJewelCompose, OnBtnJewelComposeMax, Close);
}

void KeUITooltip_ItemEquipJewelCompose::OnStart() {
  Options = EUIWindowOption::ExclusiveInLayer;
  KeUITooltip_ItemEquipBase::OnStart();
}

Handle<KeUITooltip_ItemEquipJewelCompose> KeUITooltip_ItemEquipJewelCompose::Init(
    Ref<KeTableItemJewelData> tableItemJewel, Ref<KeJewelItemData> Jewel, Ref<KeEquipItemData> Equip,
    EJewelComposeType eJewelComposeType) {
  m_iComposeCount = 1;
  m_tableItemJewel = std::move(tableItemJewel);
  // Cleared first because the window can be used again: a piece left from an earlier Init would
  // otherwise be named in the requests.
  m_Equip = nullptr;
  if (Equip) ItemEquipTables(Equip);
  m_Jewel = std::move(Jewel);
  // From a socket the window counts the socketed jewel with the held ones, in a stack of its own.
  if (!m_Jewel && m_tableItemJewel) {
    m_Jewel = MakeRef<KeJewelItemData>(m_tableItemJewel->Id);
    // The extra one is the jewel in the socket. With 3 held the stack counts 4, enough for two
    // composes instead of one.
    m_Jewel->Count.Set(Data().Jewel->GetCount(m_tableItemJewel->Id) + 1);
  }
  // Taken once per Init; CheckCount and OnBtnJewelCompose both derive their limit from it.
  m_iUsedComposeCount = m_Jewel ? m_Jewel->Count.Value() : 0;
  m_EJewelComposeType = eJewelComposeType;
  goEnchantCount->SetActive(eJewelComposeType == EJewelComposeType::JewelTooltip);
  return Handle<KeUITooltip_ItemEquipJewelCompose>(this);
}

void KeUITooltip_ItemEquipJewelCompose::OnSetupView() {
  if (!m_tableItemJewel || !m_Jewel) return;
  SetBeforeJewelIcon();
  SetAfterJewelIcon();
  UpdateCompose();
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  KeUIWindow::OnSetupView();
}

void KeUITooltip_ItemEquipJewelCompose::SetBeforeJewelIcon() {
  m_BeforeJewelIcon->SetItemJewel(m_Jewel);
  m_txBeforeJewelLv->SetText(LevelLine(m_tableItemJewel->Lv));
}

void KeUITooltip_ItemEquipJewelCompose::SetAfterJewelIcon() {
  m_AfterJewelIcon->SetTooltipEquJewel(m_tableItemJewel->CompJewel, 1);
  // CompJewel may lead to no row, and the level line is then left blank.
  const auto next = Tables().ItemJewel()[m_tableItemJewel->CompJewel];
  m_txAfterJewelLv->SetText(next ? LevelLine(next->Lv) : "");
}

void KeUITooltip_ItemEquipJewelCompose::UpdateCompose() {
  m_txComposeCount->SetText(ToNumberString(m_iComposeCount));
  // Kept in a member because OnBtnJewelCompose checks the same amount again. CompGold returns a
  // 64-bit value, so the product is worked out in 64 bits.
  m_iReqComposeGold = m_iComposeCount * CompGold(m_tableItemJewel->Lv);
  m_txReqGold->SetText(ToNumberString(m_iReqComposeGold));
  m_txReqGold->SetColor(KeUIUtils::ReqCheckUserGold(m_iReqComposeGold) ? kEnoughColour : kShort);
  SetBeforeJewelCount();
  SetAfterJewelCount();
}

void KeUITooltip_ItemEquipJewelCompose::SetBeforeJewelCount() {
  const int held = m_Jewel->Count.Value();
  const int needed = kPerCompose * m_iComposeCount;
  // The held amount turns red when it falls short: 3 held for two composes shows a red 3 against a
  // need of 4.
  const std::string shown = held < needed ? Format(kShortHeld, ToNumberString(held)) : ToNumberString(held);
  m_txBeforeJewelCount->SetText(GetString(kTextHeldOfNeeded, shown, ToNumberString(needed)));
}

void KeUITooltip_ItemEquipJewelCompose::SetAfterJewelCount() {
  m_txAfterJewelCount->SetText(std::to_string(m_iComposeCount));
}

// Steps down stop at 1 and steps up at what the stack allows. With 7 jewels the cap is 3, so a
// step of 10 from 2 lands on 3, and the next step up only brings the message.
void KeUITooltip_ItemEquipJewelCompose::CheckCount(int count) {
  int next = m_iComposeCount + count;
  if (count < 1) next = std::max(next, 1);
  const int cap = m_iUsedComposeCount / kPerCompose;
  if (count >= 1 && next > cap) {
    if (m_iComposeCount >= cap) return KeUIUtils::DrawLineMsg(GetString(kTextTooFew));
    next = cap;
  }
  m_iComposeCount = next;
  UpdateCompose();
}

std::string KeUITooltip_ItemEquipJewelCompose::EquipIdx() const { return m_Equip ? m_Equip->Idx : ""; }

void KeUITooltip_ItemEquipJewelCompose::OnBtnJewelCompose() {
  // Needed although CheckCount caps the steps, because the count starts at 1 even when the stack
  // holds fewer than two jewels.
  if (m_iUsedComposeCount / kPerCompose < m_iComposeCount) return KeUIUtils::DrawLineMsg(GetString(kTextTooFew));
  if (!KeUIUtils::ReqCheckUserGold(m_iReqComposeGold)) return KeUIUtils::DrawLineMsg(GetString(kTextNoGold));
  JewelComposeAsync(m_Jewel->Id, m_iComposeCount, EquipIdx());
}

// The piece is updated in the data whether or not this window is still open.
void KeUITooltip_ItemEquipJewelCompose::AfterCompose(Ref<EquipProto> equip, Ref<CharProto> charInfo) {
  // A null piece means that no socket was involved, and the character record is then left alone
  // too.
  if (equip) {
    Data().Equip->Update(equip);
    if (charInfo) Data().UpdateChar(charInfo);
  }
  KeUIManager::Instance().CloseIfOpen<KeUITooltip_ItemJewel>();
}

// The index is taken by value, so the coroutine has its own copy while it waits for the answer.
Task<> KeUITooltip_ItemEquipJewelCompose::JewelComposeAsync(int jewelId, int count, std::string equipIdx) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, JewelComposeReq{.jewel_id = jewelId, .count = count, .equip_idx = equipIdx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSoundMix);
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  AfterCompose(m_EJewelComposeType == EJewelComposeType::EquipTooltip ? res->equip : nullptr, res->char_info);
  // Changes and piece are already applied by now; only closing depends on the window still being
  // there.
  if (context.IsValid()) Close();
}

// Every level of the kind that has a next one, lowest first; what a level makes joins the next.
bool KeUITooltip_ItemEquipJewelCompose::IsMaxCompose() {
  std::map<int, std::int64_t> byLevel;
  const int type = m_tableItemJewel->Type;
  for (const auto& stack : Data().Jewel->Items) {
    const auto row = Tables().ItemJewel()[stack->Id];
    // The window's own level is left out here because its count is set separately below; adding it
    // in both places would count those jewels twice.
    if (row && row->Type == type && row->Lv != m_tableItemJewel->Lv) byLevel[row->Lv] += stack->Count.Value();
  }
  // The window's own stack, socketed jewel and all, whether or not a held stack of its level exists.
  byLevel[m_tableItemJewel->Lv] = m_Jewel->Count.Value();
  m_iMaxComposeGold = 0;
  std::int64_t total = 0;
  // The order matters, since each level has to receive what the one below makes before it is
  // divided itself. With 5 of level 1 and 1 of level 2, level 1 makes 2, level 2 then has 3 and
  // makes 1. At prices of 100 and 200 that is 3 composes for 400 gold.
  for (int level = 1; level <= kTopLevel; ++level) {
    const auto found = byLevel.find(level);
    if (found == byLevel.end()) continue;
    const bool hasNext = Tables().ItemJewel().Find(
                             [&](const auto& row) { return row->Type == type && row->Lv == level + 1; }) != nullptr;
    // A level without a successor is passed over, so its jewels add neither composes nor gold.
    if (!hasNext) continue;
    const std::int64_t composes = found->second / kPerCompose;
    total += composes;
    m_iMaxComposeGold += composes * CompGold(level);
    // Also creates the entry when none of the next level were held, so that the chain can carry on
    // through it.
    byLevel[level + 1] += composes;
  }
  return total > 0;
}

void KeUITooltip_ItemEquipJewelCompose::SetDataForComposeMax() {
  arrSourceItem.clear();
  arrResultItem.clear();
  const int type = m_tableItemJewel->Type;
  for (const auto& row : Tables().ItemJewel()) {
    if (row->Type != type) continue;
    std::int64_t count = Data().Jewel->GetCount(row->Id);
    // The jewel in the socket is not part of the held count, so it is added to its own row.
    if (m_Equip && row->Id == m_Jewel->Id) ++count;
    arrSourceItem.push_back(MakeRef<RwdItemProto>(RwdItemProto{RwdType::Jewel, row->Id, count}));
    // A second object, not another reference to the first: the loop below changes the result
    // counts in place, and the source list has to keep the old ones.
    arrResultItem.push_back(MakeRef<RwdItemProto>(RwdItemProto{RwdType::Jewel, row->Id, count}));
  }
  const auto levelOf = [](const Ref<RwdItemProto>& item) { return Tables().ItemJewel()[item->meta_id]->Lv; };
  // The number of rows stands in for the top level: ten rows give the pairs 1-2 up to 9-10. This
  // relies on the kind having one row per level, counted from 1.
  for (int level = 1; level < arrResultItem.Count(); ++level) {
    const auto current = arrResultItem.Find([&](const auto& item) { return levelOf(item) == level; });
    const auto next = arrResultItem.Find([&](const auto& item) { return levelOf(item) == level + 1; });
    if (!current || !next) continue;
    // The same carry as in IsMaxCompose, but the remainder is kept here for display. Counts of 5,
    // 1 and 0 end as 1, 1 and 1.
    next->count += current->count / kPerCompose;
    current->count %= kPerCompose;
  }
  SortJewel(arrSourceItem, true);
  SortJewel(arrResultItem, false);
}

// A strict order: the window's jewel first when asked, then the highest id.
void KeUITooltip_ItemEquipJewelCompose::SortJewel(List<Ref<RwdItemProto>>& arr, bool equipFirst) const {
  const int own = m_Jewel->Id;
  // With ids 101 to 103 and 102 as the window's jewel, the source list runs 102, 103, 101 and the
  // result list 103, 102, 101.
  std::ranges::sort(arr, [&](const auto& a, const auto& b) {
    const bool aFirst = equipFirst && a->meta_id == own;
    const bool bFirst = equipFirst && b->meta_id == own;
    if (aFirst != bFirst) return aFirst;
    return a->meta_id > b->meta_id;
  });
}

void KeUITooltip_ItemEquipJewelCompose::OnBtnJewelComposeMax() {
  // This call also sets m_iMaxComposeGold, which the popup shows as its cost, so it has to come
  // before SetCost.
  if (!IsMaxCompose()) return KeUIUtils::DrawLineMsg(GetString(kTextTooFew));
  SetDataForComposeMax();
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIItemComposeMax>(KeDefine::UI_ITEM_COMPOSE_MAX, this);
  if (!popup) return;
  popup->SetData(arrSourceItem, arrResultItem);
  popup->SetCost(CostType::Gold, m_iMaxComposeGold);
  popup->SetText(GetString(kTextComposeAll));
  popup->SetEquipMark(m_Equip != nullptr);
  popup->SetOnConfirm(Guarded([this] { JewelComposeMaxAsync(m_Jewel->Id, EquipIdx()); }));
}

Task<> KeUITooltip_ItemEquipJewelCompose::JewelComposeMaxAsync(int jewelId, std::string equipIdx) {
  // List and flag are taken before the wait, so the result window shows what was confirmed even if
  // this window is set up again meanwhile.
  const auto results = arrResultItem;
  const bool withEquip = m_Equip != nullptr;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, JewelComposeMaxReq{.jewel_id = jewelId, .equip_idx = equipIdx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSoundMix);
  KeUserDataChangeset::New(res->change_list)->Apply();
  AfterCompose(withEquip ? res->equip : nullptr, res->char_info);
  if (context.IsValid()) Close();
  // Opened after Close and outside the context test, so the player sees the results even if this
  // window has gone.
  if (const auto list = KeUIManager::Instance().OpenPopup<KeUIItemList>(KeDefine::UI_ITEM_LIST)) {
    list->Init(GetString(kTextComposed), results, withEquip);
  }
}

}  // namespace kest
