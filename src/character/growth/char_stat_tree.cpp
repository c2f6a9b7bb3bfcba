/*
 * Shows a character's stat tree, sends upgrades and resets to the server and writes the answers
 * back into the local data. Init takes the character; after that a tap on a slot opens the tooltip
 * with that node's cost and gain. UpdateRemains caches the leaves and points left, which fill the
 * tooltip, so it has to run before ShowStatTreeUpgrade when either has changed. A slot's place
 * among its siblings is its node id less one.
 */
#include "character/growth/char_stat_tree.h"

#include <cmath>

#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/scroll_rect.h"
#include "items/inventory/item_box.h"
#include "net/api_server.h"
#include "protocol/character_item/stat_tree.h"
#include "protocol/core/character.h"
#include "protocol/core/item.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/buttons/button_ex.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kLeafId = 92;
constexpr int kPointId = 96;
constexpr int kPlainFormat = 1;
constexpr float kLowerHalf = 0.55f;
constexpr char kUpgradeSound[] = "Sound/UI/Skill_Levelup";
constexpr char kPreviewPopup[] = "Common/Popup_ItemList_Desc";
constexpr char kRefundPopup[] = "Common/Popup_ItemList";
constexpr int kTextNoticeTitle = 2000094;
constexpr int kTextNothingToReset = 2001969;
constexpr int kTextPreviewTitle = 2001967;
constexpr int kTextPreviewDesc = 2001968;
constexpr int kTextRefundTitle = 2001959;

std::string LevelText(int level, int max) { return ToNumberString(level) + "/" + ToNumberString(max); }

// Percentages show a decimal only when they have one.
std::string GetStatDesc(int stat, float value) {
  // Plain numbers need a row that says so; a stat without a row is shown as a percentage.
  const auto row = Tables().Status()[stat];
  if (row && row->Format == kPlainFormat) return GetStatusDesc(stat, ToNumberString(value));
  const float percent = value * 100;
  // Rounding to thousandths keeps float noise from adding a decimal: 0.125 gives 125, which ends
  // in 5, so 12.5 is shown, while 0.12 gives 120 and shows 12.
  const bool hasTenth = std::lround(value * 1000) % 10 != 0;
  return GetStatusDesc(stat, ToNumberString(percent, hasTenth ? "N1" : "N0"));
}

void ShowChild(const Handle<Node>& slot, std::string_view name, bool visible) {
  if (const auto child = slot->Find(name)) child->SetActive(visible);
}

void Tint(const Handle<Text>& label, std::string text, Color color) {
  label->SetText(text);
  label->SetColor(color);
}

int LeafItem() {
  const auto leaf = Tables().ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::STAT_TREE_LEAF; });
  return leaf ? leaf->Id : 0;
}

}  // namespace

KEST_REGISTER(KeUISStatTreeUpgrade, KeUITooltipBase) {
  KEST_FIELDS(m_goNext, m_goNeeds, m_goUpgrade, m_txtName, m_txtLevel, m_txtCurrentDesc, m_txtNextDesc, m_txtNeedGold,
              m_txtNeedPoint, m_txtNeedLeaf);
  KEST_OPTIONAL_FIELDS(m_clrActive, m_clrInactive, m_clrEnough, m_clrLack);
}

Handle<KeUISStatTreeUpgrade> KeUISStatTreeUpgrade::SetTarget(Handle<Node> target) {
  // The tooltip covers the screen, so its own rectangle tells how high the target stands.
  const Rect screen = GetNode()->WorldRect();
  // Measured from the lower edge of the tooltip's rectangle. With a rectangle 1000 high, a centre
  // at 600 gives Down and one at 500 gives Up; no target counts as height 0 and so gives Up.
  const float height = target ? target->WorldRect().Center().y - screen.min.y : 0;
  Init(target, height >= kLowerHalf * screen.Height() ? Direction::Down : Direction::Up);
  return this;
}

Handle<KeUISStatTreeUpgrade> KeUISStatTreeUpgrade::SetData(int id, int currentLv, bool prevSlotAllComplete,
                                                           int remainLeaf, int remainPoint) {
  const auto row = Tables().StatTree()[id];
  if (!row) return nullptr;
  const bool upgradable = prevSlotAllComplete && currentLv < row->LvMax;
  // At level 0 the next gain stays hidden, because the current line already shows the gain of the
  // first level.
  m_goNext->SetActive(currentLv > 0 && upgradable);
  m_goNeeds->SetActive(upgradable);
  m_goUpgrade->SetActive(upgradable);
  m_txtName->SetText(GetString(row->Name));
  m_txtLevel->SetText(LevelText(currentLv, row->LvMax));
  if (currentLv == 0) {
    Tint(m_txtCurrentDesc, GetStatDesc(row->Stat, row->StatAdd), m_clrInactive);
  } else {
    // StatAdd is the gain of one level: with 0.02 at level 3 the current line tells 0.06 and the
    // next one 0.08.
    Tint(m_txtCurrentDesc, GetStatDesc(row->Stat, row->StatAdd * static_cast<float>(currentLv)), m_clrActive);
  }
  m_txtNextDesc->SetText(GetStatDesc(row->Stat, row->StatAdd * static_cast<float>(currentLv + 1)));

  const std::int64_t gold = Data().User->GoldTotal.Value();
  // Owned equal to needed counts as enough, as it does for affordable below, so colours and button
  // agree.
  const auto line = [&](const Handle<Text>& label, std::int64_t owned, std::int64_t needed) {
    Tint(label, ToNumberString(owned) + " / " + ToNumberString(needed), owned < needed ? m_clrLack : m_clrEnough);
  };
  line(m_txtNeedGold, gold, row->ReqGold);
  line(m_txtNeedPoint, remainPoint, row->ReqPoint);
  line(m_txtNeedLeaf, remainLeaf, row->ReqItemCnt);
  const bool affordable = gold >= row->ReqGold && remainPoint >= row->ReqPoint && remainLeaf >= row->ReqItemCnt;
  // This also turns the button back on after OnBtnStatTreeUpgrade switched it off, provided the
  // node can still be paid.
  if (const auto button = m_goUpgrade->GetInChildren<ButtonEx>()) button->SetInteractable(affordable);
  return this;
}

KEST_REGISTER(KeUICharStatTree, KeUIWindow) {
  KEST_FIELDS(m_trSlots, m_rtContent, m_ImgCharacter, m_srScrollView, m_txtLeafCount, m_txtStatTreePoint,
              m_goStatTreeUpgrade, m_btnUpgrade);
  KEST_HANDLERS(OnBtnStatTreeUpgrade, OnClickShorcutTree, OnClickShorcutLeaf, OnClickReset, Close);
}

void KeUICharStatTree::OnStart() {
  KeUIWindow::OnStart();
  m_srScrollView->onValueChanged.Subscribe(this, [this](Vec2 position) { OnScrollViewValueChanged(position); });
  // A refresh of what the window shows follows any change of the bag, wherever it came from.
  Data().Material->UpdatedAt.Subscribe(this, [this](const auto&) {
    if (charData) UpdateRemains();
  });
}

Handle<KeUICharStatTree> KeUICharStatTree::Init(Ref<KeCharData> character) {
  charData = std::move(character);
  // Init can be called again for another character, so the scroll and zoom left from the last one
  // are undone.
  m_rtContent->SetAnchoredPosition({0, 0});
  m_rtContent->SetScale({1, 1});
  const auto row = charData ? Tables().Character()[charData->CharId] : nullptr;
  // Decided before the portrait and the remainders, which both branch on it.
  mainChar = row && row->Type == CharType::CT_CHAR_MAIN;
  HideUpgrade();
  InitSlots();
  InitPortrait();
  UpdateSlots();
  UpdateRemains();
  return this;
}

void KeUICharStatTree::InitSlots() {
  // A second round of subscriptions would make one tap call the handler twice, so later calls of
  // Init stop here.
  if (std::exchange(slotInit, true)) return;
  for (int i = 0; i < m_trSlots->ChildCount(); ++i) {
    const auto button = m_trSlots->Child(i)->Get<ButtonEx>();
    // The first child is node 1, so the children must stay in the order of the table's ids.
    if (button) button->onClick.Subscribe(this, [this, id = i + 1] { ShowStatTreeUpgrade(id); });
  }
}

void KeUICharStatTree::InitPortrait() {
  if (!charData) return;
  if (mainChar) {
    const auto show = Data().GetCharShow(charData->CharId, charData->Job, Data().User->AvatarId.Value());
    if (show) KeUIUtils::SetTableIconImage(show->Icon, m_ImgCharacter);
    return;
  }
  const auto stat = Data().GetCharStat(charData->CharId, charData->Job);
  if (stat) KeUIUtils::SetPortraitIcon(stat->Show, m_ImgCharacter);
}

int KeUICharStatTree::GetUserStatLv(int id) const {
  if (!charData) return 0;
  const auto node = charData->StatTree.Find([id](const auto& entry) { return entry && entry->meta_id == id; });
  return node ? node->lv : 0;
}

bool KeUICharStatTree::PrevSlotAllComplete(const KeTableStatTreeData& row) const {
  for (const int id : row.ReqSlot) {
    // A 0 in ReqSlot is an unused place. With {3, 5, 0}, node 3 full and node 5 one level short,
    // the answer is false; a row with zeros only is open from the start. An id without a table row
    // keeps the slot locked.
    if (id == 0) continue;
    const auto before = Tables().StatTree()[id];
    if (!before || GetUserStatLv(id) < before->LvMax) return false;
  }
  return true;
}

// Derived, not stored: the allowance, from the job for a main character and from the awakening
// level for others, less level times cost of the raised nodes. An allowance of 30, with one node
// at level 3 costing 2 a level and one at level 4 costing 1, leaves 30 - 6 - 4 = 20. Without an
// allowance row it starts from 0, so spent points make it negative.
int KeUICharStatTree::ClacRemainStatTreePoint() const {
  if (!charData) return 0;
  int points = 0;
  if (mainChar) {
    if (const auto job = Tables().Job()[charData->Job]) points = job->StatTreePointMax;
  } else if (const auto awakening = Tables().AwakenLv()[charData->AwakenLv]) {
    points = awakening->StatTreePointMax;
  }
  for (const auto& node : charData->StatTree) {
    const auto row = node ? Tables().StatTree()[node->meta_id] : nullptr;
    if (row) points -= node->lv * row->ReqPoint;
  }
  return points;
}

void KeUICharStatTree::UpdateSlots() {
  for (int i = 0; i < m_trSlots->ChildCount(); ++i) {
    const auto slot = m_trSlots->Child(i);
    const auto row = Tables().StatTree()[i + 1];
    if (!row || !PrevSlotAllComplete(*row)) {
      // A locked slot is emptied by turning off its children while the slot itself stays as it is.
      // That is why Lv is set visible again below once the slot opens.
      for (const auto& child : slot->Children()) child->SetActive(false);
      continue;
    }
    const int lv = GetUserStatLv(row->Id);
    ShowChild(slot, "On", lv > 0);
    ShowChild(slot, "Off", lv == 0);
    ShowChild(slot, "Line", lv > 0);
    ShowChild(slot, "Lv", true);
    const auto label = slot->Find("Lv");
    if (const auto text = label ? label->GetInChildren<Text>() : nullptr) text->SetText(LevelText(lv, row->LvMax));
  }
}

void KeUICharStatTree::UpdateRemains() {
  remainLeaf = Data().Material->GetCount(LeafItem());
  remainPoint = ClacRemainStatTreePoint();
  m_txtLeafCount->SetText(ToNumberString(remainLeaf));
  m_txtStatTreePoint->SetText(ToNumberString(remainPoint));
}

void KeUICharStatTree::Update() {
  if (m_goStatTreeUpgrade->GetNode()->IsActive()) return;
  const auto& touches = Input::Touches();
  if (touches.Count() != 2) return m_srScrollView->SetEnabled(true);
  // Off during a pinch, or the two fingers could scroll the content as well.
  m_srScrollView->SetEnabled(false);
  const auto distance = [](Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
  // The earlier finger positions are rebuilt from the touch deltas. Fingers going from 100 to 120
  // apart add 20 * 0.01 = 0.2, so a scale of 1.0 becomes 1.2; the same again would make 1.4 and is
  // held at SCALE_MAX, 1.3.
  const float before = distance(touches[0].position - touches[0].delta, touches[1].position - touches[1].delta);
  const float now = distance(touches[0].position, touches[1].position);
  const float scale = std::clamp(m_rtContent->Scale().x - (before - now) * SCALE_FACTOR, SCALE_MIN, SCALE_MAX);
  m_rtContent->SetScale({scale, scale});
}

// Scrolling moves the node that the tooltip was placed beside, so the tooltip goes.
void KeUICharStatTree::OnScrollViewValueChanged(Vec2 position) { HideUpgrade(); }

void KeUICharStatTree::HideUpgrade() { m_goStatTreeUpgrade->GetNode()->SetActive(false); }

void KeUICharStatTree::ShowStatTreeUpgrade(int id) {
  const auto row = Tables().StatTree()[id];
  if (!row) return;
  // Remembered for the upgrade button, whose handler gets no id, and for showing the node again
  // after the answer.
  currentStatId = id;
  const auto slot = m_trSlots->ChildCount() >= id ? m_trSlots->Child(id - 1) : nullptr;
  const auto anchor = slot ? slot->Find("On") : nullptr;
  m_goStatTreeUpgrade->GetNode()->SetActive(true);
  m_goStatTreeUpgrade->SetTarget(anchor ? anchor : slot);
  if (m_goStatTreeUpgrade->SetData(id, GetUserStatLv(id), PrevSlotAllComplete(*row), remainLeaf, remainPoint)) {
    m_goStatTreeUpgrade->ShowUI();
  }
}

void KeUICharStatTree::OnBtnStatTreeUpgrade() {
  if (!charData) return;
  // Off until the answer, so a second tap cannot send the same upgrade twice.
  m_btnUpgrade->SetInteractable(false);
  UpgradeAsync(charData->CharId, currentStatId);
}

Task<> KeUICharStatTree::UpgradeAsync(int charId, int statId) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, StatTreeUpgradeReq{.char_id = charId, .meta_id = statId});
  if (result != KTResult::KTR_SUCCESS) {
    // The button is given back, so the window is not left dead.
    if (context.IsValid()) ShowStatTreeUpgrade(currentStatId);
    co_return;
  }
  // Applied before the context is checked: the server has already taken the cost, so the user data
  // must follow even when the window is gone.
  KeUserDataChangeset::New(res->item_change_list)->Apply();
  // The old parameters must be read before UpdateChar takes the new ones, as the message tells the
  // difference between the two.
  const auto stored = Data().GetCharByProto(res->char_info);
  KeUIUtils::DrawLineMsg_CharParameter(stored ? stored->Parameters : nullptr,
                                       res->char_info ? res->char_info->char_param : nullptr, false);
  const auto updated = Data().UpdateChar(res->char_info);
  if (!context.IsValid()) co_return;
  if (updated) charData = updated;
  UpdateRemains();
  UpdateSlots();
  // Uses the node chosen now, not statId, as another may have been tapped during the wait.
  ShowStatTreeUpgrade(currentStatId);
  KeSoundManager::PlayUI(kUpgradeSound);
}

void KeUICharStatTree::OnClickReset() {
  if (!charData) return;
  if (charData->StatTree.empty()) {
    return KeUIUtils::DrawMessageBox(GetString(kTextNoticeTitle), GetString(kTextNothingToReset), EMessageBox::Ok);
  }
  HideUpgrade();
  // Kept as a member because ResetAsync puts it at the head of the refund list; the rest of that
  // list comes from the server's item changes.
  pointRwd = Share(RwdItemProto{.rwd_type = RwdType::Material, .meta_id = kPointId, .count = 0});
  const auto leaves = Share(RwdItemProto{.rwd_type = RwdType::Material, .meta_id = kLeafId, .count = 0});
  const auto gold = Share(RwdItemProto{.rwd_type = RwdType::GoldFree, .count = 0});
  for (const auto& node : charData->StatTree) {
    const auto row = node ? Tables().StatTree()[node->meta_id] : nullptr;
    if (!row) continue;
    // A node gives back level times cost: levels 3 and 2 at 2 and 1 points a level make 3 * 2 + 2
    // * 1 = 8. The cast widens before multiplying, so the product is not cut to int.
    pointRwd->count += static_cast<std::int64_t>(row->ReqPoint) * node->lv;
    leaves->count += static_cast<std::int64_t>(row->ReqItemCnt) * node->lv;
    gold->count += row->ReqGold * node->lv;
  }
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIItemListDesc>(kPreviewPopup);
  if (!popup) return;
  popup->Init(GetString(kTextPreviewTitle), {pointRwd, leaves, gold}, GetString(kTextPreviewDesc), false);
  popup->SetResetBtn(Guarded([this] { OnBtnResetReq(); }), Tables().GameConstant()->StatTreeResetCostDia);
}

void KeUICharStatTree::OnBtnResetReq() {
  if (charData) ResetAsync(charData->CharId);
}

Task<> KeUICharStatTree::ResetAsync(int charId) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, StatTreeResetReq{.char_id = charId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto changes = KeUserDataChangeset::New(res->item_change_list);
  changes->Apply();
  auto refund = changes->GenerateRwdItems();
  if (pointRwd) refund.insert(refund.begin(), pointRwd);
  const auto stored = Data().GetCharByProto(res->char_info);
  // Held before UpdateChar takes the new character, as the message further down compares old with
  // new.
  const Ref<CharParamProto> before = stored ? stored->Parameters : nullptr;
  const auto updated = Data().UpdateChar(res->char_info);
  // The preview would offer a reset of a tree that has nothing left in it.
  KeUIManager::Instance().CloseIfOpen<KeUIItemListDesc>();
  if (const auto popup = KeUIManager::Instance().OpenPopup<KeUIItemList>(kRefundPopup)) {
    popup->Init(GetString(kTextRefundTitle), refund, false);
  }
  KeUIUtils::DrawLineMsg_CharParameter(before, res->char_info ? res->char_info->char_param : nullptr, false);
  if (!context.IsValid()) co_return;
  if (updated) charData = updated;
  UpdateRemains();
  UpdateSlots();
}

void KeUICharStatTree::OnClickShorcutTree() {
  if (!charData) return;
  KeUIUtils::OpenShortcut(mainChar ? ItemMethodType::Potential_Main : ItemMethodType::Potential_Sub, charData->CharId);
}

void KeUICharStatTree::OnClickShorcutLeaf() { KeUIUtils::OpenShortcut(ItemMethodType::Material, kLeafId); }

}  // namespace kest
