/*
 * Fills and runs two reward windows. The select box draws one icon per choice of a material row,
 * lets either a toggle or a click on an icon move the chosen place, and sends that place to the
 * server when the player confirms. The reply's change list is applied to the user data before the
 * gains are shown. The reward list is a plain display that callers fill through Init and may then
 * turn into a priced prompt with SetResetBtn, in that order, because Init puts the OK button back.
 */
#include "items/inventory/item_box.h"

#include "assets/asset_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "items/icons/icon_stacks.h"
#include "items/inventory/bag_rewards.h"
#include "items/tooltips/tooltip_item_mat.h"
#include "net/api_server.h"
#include "protocol/character_item/inventory.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_REGISTER(KeUIItemSelectOpenBox, KeUIWindow) {
  KEST_FIELDS(m_ItemMatIcon, m_txItemMatDesc, m_trItemRoot, m_tgItem);
  KEST_HANDLERS(OnToggle_Select, OnBtn_Pick, Close);
}
KEST_REGISTER(KeUIItemList, KeUIWindow) {
  KEST_FIELDS(title, trItemRoot, goEquippedResult, btnOk, btnResetReq);
  KEST_HANDLERS(OnBtnResetReq, Close);
}
KEST_REGISTER(KeUIItemListDesc, KeUIItemList) { KEST_FIELDS(m_txtDesc); }

// Walks group, first pool, first element, and gives null as soon as a row is missing or a list is
// empty. Init then leaves that place without an icon.
Ref<KeTableRwdElementData> KeUIItemSelectOpenBox::ChoiceOf(int rewardGroupId) {
  const auto group = Tables().RewardGroup()[rewardGroupId];
  const auto pool = group && !group->Rwd.empty() ? Tables().RewardRnd()[group->Rwd[0]] : nullptr;
  return pool && !pool->Rwd.empty() ? Tables().RewardElement()[pool->Rwd[0]] : nullptr;
}

Handle<KeUIItemSelectOpenBox> KeUIItemSelectOpenBox::Init(Ref<KeTableItemMatData> row) {
  // Icons from an earlier Init go back first, otherwise they would stay under the roots beside the
  // new ones.
  Clear();
  m_TableItemMat = row;
  m_ItemMatIcon->SetItemMat(row, Data().Material->GetCount(row->Id));
  m_txItemMatDesc->SetText(GetString(row->Desc));
  // Sized by the row's choices, not by the places shown, and a choice without a reward keeps the
  // default value.
  m_RwdType.assign(row->Param.Count(), RwdType{});
  // The layout has so many places; a box with more choices shows those that fit.
  const int shown = std::min({row->Param.Count(), m_trItemRoot.Count(), m_tgItem.Count()});
  for (int i = 0; i < m_trItemRoot.Count(); ++i) m_trItemRoot[i]->Parent()->SetActive(i < shown);
  for (int i = 0; i < shown; ++i) {
    const auto choice = ChoiceOf(row->Param[i]);
    // The place is skipped, not closed up: with choices 0, 1 and 2 and nothing for 1, the icon
    // list holds two entries, but they lie in places 0 and 2.
    if (!choice) continue;
    m_RwdType[i] = choice->Type;
    const auto icon =
        KeUIUtils::CreateItemIcon(choice->Type, choice->Par, -1, m_trItemRoot[i], EItemIconOptions::StyleSubInfoGray);
    if (!icon) continue;
    // Faces alone do not say who is who: each choice is named.
    KeUIUtils::SetIconActiveOptions(icon, choice->Type, EIconActiveOptions::ShowName);
    if (const auto base = icon->Get<KeUIIcon>()) {
      // The callback holds a handle instead of a bare pointer and tests it, since a click may
      // arrive after the window has gone.
      base->SetOnClick([self = Handle<KeUIItemSelectOpenBox>(this)](Handle<KeUIIcon> clicked) {
        if (self) self->OnBtn_Select(clicked);
      });
    }
    m_listRewadIcon.push_back(icon);
  }
  // Set directly as well as through the toggle, so that the selection is also reset when the
  // layout has no toggles.
  m_iSelectFuncValId = 0;
  if (!m_tgItem.empty()) m_tgItem[0]->SetIsOn(true);
  return this;
}

void KeUIItemSelectOpenBox::Clear() {
  for (const auto& icon : m_listRewadIcon) {
    if (icon) KeAssetManager::Instance().PutBack(EAssetType::UI, icon);
  }
  m_listRewadIcon.clear();
}

void KeUIItemSelectOpenBox::OnToggle_Select(int index) { m_iSelectFuncValId = index; }

// The first search just confirms that the icon belongs to this box. A null icon matches nothing
// and ends here, before it is dereferenced below.
void KeUIItemSelectOpenBox::OnBtn_Select(Handle<KeUIIcon> icon) {
  const int index = m_listRewadIcon.IndexWhere([&](const auto& each) { return icon && each == icon->GetNode(); });
  if (index < 0) return;
  // Icons of choices without a reward are missing from the list, so the place is found by the icon's parent.
  const int place = m_trItemRoot.IndexWhere([&](const auto& root) { return root == icon->GetNode()->Parent(); });
  if (place < 0 || place >= m_tgItem.Count()) return;
  m_iSelectFuncValId = place;
  m_tgItem[place]->SetIsOn(true);
}

void KeUIItemSelectOpenBox::OnBtn_Pick() {
  if (m_TableItemMat) PickAsync(m_TableItemMat->Id, m_iSelectFuncValId);
}

// Id and index are taken by value, so the request does not depend on members that change while it
// is under way. The changes are applied even if the window has closed meanwhile; closing it is the
// one step that needs a valid context.
Task<> KeUIItemSelectOpenBox::PickAsync(int materialId, int index) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, SelectBoxOpenReq{.item_mat_id = materialId, .select_func_val_index = index});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  ShowBagRewards(changes, true);
  if (context.IsValid()) Close();
  KeUIManager::Instance().CloseIfOpen<KeUITooltip_ItemMat>();
}

Handle<KeUIItemList> KeUIItemList::Init(const std::string& stTitle, const List<Ref<RwdItemProto>>& rewards,
                                        bool equipped) {
  title->SetText(stTitle);
  PutAssetChild(trItemRoot);
  for (const auto& reward : rewards) {
    // Callers may pass entries with a count of zero, such as the remainder of a compose that came
    // out even; they get no icon.
    if (!reward || reward->count <= 0) continue;
    const auto icon = KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count, trItemRoot,
                                                EItemIconOptions::StyleSubInfoGray);
    if (icon) {
      KeUIUtils::SetIconActiveOptions(icon, reward->rwd_type,
                                      EIconActiveOptions::ShowName | EIconActiveOptions::ShowCount);
    }
  }
  trItemRoot->SetLocalPosition({0, 0});
  goEquippedResult->SetActive(equipped);
  // OK and the priced button exclude each other. Calling Init after SetResetBtn would hide the
  // priced button again.
  btnOk->SetActive(true);
  btnResetReq->SetActive(false);
  return this;
}

// The cost is just displayed. Checking and paying it is left to the action, and so is closing the
// window.
void KeUIItemList::SetResetBtn(std::function<void()> action, std::int64_t cost) {
  // The caption sits inside the button's face, beside the currency's icon.
  for (const auto text : btnResetReq->GetAllInChildren<Text>()) {
    if (text->GetNode()->Name() == "Cap") text->SetText(ToNumberString(cost));
  }
  onReset = std::move(action);
  btnOk->SetActive(false);
  btnResetReq->SetActive(true);
}

void KeUIItemList::OnBtnResetReq() {
  if (onReset) onReset();
}

// The equipped mark may be a child of the same root and belongs to the window, so it must not be
// handed back with the icons.
void KeUIItemList::PutAssetChild(Handle<Node> parent) {
  for (const auto& child : parent->Children()) {
    if (child != goEquippedResult) KeAssetManager::Instance().PutBack(EAssetType::UI, child);
  }
}

Handle<KeUIItemListDesc> KeUIItemListDesc::Init(const std::string& stTitle, const List<Ref<RwdItemProto>>& rewards,
                                                const std::string& description, bool equipped) {
  m_txtDesc->SetText(description);
  KeUIItemList::Init(stTitle, rewards, equipped);
  return this;
}

}  // namespace kest
