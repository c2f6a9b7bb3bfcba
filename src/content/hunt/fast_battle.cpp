/*
 * Lists the ticket items that buy an immediate hunt, and spends one on request. The window fills
 * one row per kind of ticket and hands each the same click function, which opens a preview of the
 * possible drops for the chosen item. Confirming there sends the request, applies the answer to
 * the player's data and shows the report, then a level-up notice if one is due. Rows and window
 * follow the material data by subscription, so a change of count needs no new rows.
 */
#include "content/hunt/fast_battle.h"

#include "assets/asset_manager.h"
#include "content/hunt/auto_battle_info.h"
#include "content/hunt/auto_battle_report.h"
#include "core/define/asset_paths.h"
#include "core/utils/disposable_collector.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/rewards/level_up.h"
#include "items/icons/icon_stacks.h"
#include "net/api_server.h"
#include "shared_rules/daily_tickets.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextNoneLeftToday = 2001211;

void OnBtnUseItem(int iItemId) {
  const KeDataManager& data = KeDataManager::Instance();
  // The daily limit is tested first, so a player with none left gets a message; a missing
  // MainBattleRes ends the click silently.
  if (data.User->FastHuntCount.Value() == 0) return KeUIUtils::DrawLineMsg(GetString(kTextNoneLeftToday));
  if (!data.MainBattleRes) return;
  KeUIManager::Instance().OpenPopup<KeUIFastBattleRwdPreview>(KeDefine::UI_FAST_BATTLE_INFO)->Init(iItemId);
}

int DailyFastBattles() { return KeUIUtils::DailyTicketsOfHerVip(TokenType::FastHunt); }

}  // namespace

KEST_REGISTER(KeUISFastBattleItem, KeAssetUI) {
  KEST_FIELDS(m_txItemName, m_trIconRoot, m_btnUse);
  KEST_HANDLERS(OnBtnUserItem);
}

// May run again on the same row, since UpdateItemList calls it at each refresh. Name, id and
// action are overwritten, but the icon is made only while there is none, or icons would pile up
// under m_trIconRoot.
void KeUISFastBattleItem::Init(Ref<KeTableItemMatData> tableItem, std::function<void(int)> onBtnUseItem) {
  m_iItemMatId = tableItem->Id;
  m_OnBtnUserItem = std::move(onBtnUseItem);
  m_txItemName->SetText(GetString(tableItem->Name));
  if (!m_uiItemIcon) {
    m_uiItemIcon = KeAssetManager::Instance().GetAsset<KeUISIconItemMat>(EAssetType::Battle, KeDefine::ITEM_ICON_MAT,
                                                                         m_trIconRoot);
    SetActiveIfAny(m_uiItemIcon->m_imgIconBg, false);
  }
  const auto subscriptions = PrepareSubscription(this);
  // Holds the ticket by value because it runs long after Init has returned. At a count of 0 the
  // row stays visible and only its button is disabled.
  const auto showCount = [this, tableItem] {
    const int count = KeDataManager::Instance().Material->GetCount(tableItem->Id);
    m_uiItemIcon->SetItemMat(tableItem, count);
    m_btnUse->SetInteractable(count != 0);
  };
  KeDataManager::Instance().Material->UpdatedAt.Subscribe(this, showCount).AddTo(*subscriptions);
}

void KeUISFastBattleItem::OnBtnUserItem() {
  // The action is empty until Init has run, and calling an empty std::function throws.
  if (m_OnBtnUserItem) m_OnBtnUserItem(m_iItemMatId);
}

KEST_REGISTER(KeUIFastBattle, KeUIWindow) {
  KEST_FIELDS(m_trItemRoot, m_txTicketCount, m_Win, m_goNoTicket);
  KEST_HANDLERS(OnBtnClose);
}

void KeUIFastBattle::OnStart() { RefreshOn(Data().Events->NewDay); }

void KeUIFastBattle::OnSetupView() {
  UpdateItemList();
  KeTutorialManager::Instance().SetAniWin(m_Win);
  // Shows what is left against the daily maximum, so 2 left of 3 reads 2/3.
  SubscribeUntilUnload(KeDataManager::Instance().User->FastHuntCount,
                       [this](int left) { m_txTicketCount->SetText(Format("{0}/{1}", left, DailyFastBattles())); });
}

// Reuses the rows of earlier calls: with 2 rows present and 3 tickets in the tables, one row is
// made and all three are filled.
void KeUIFastBattle::UpdateItemList() {
  const auto tickets = KeTableManager::Instance().ItemMat().GetItemMatList(ItemMatType::FAST_TICKET);
  const auto showWhereTicketsComeFrom = [this, tickets] {
    const auto isHeld = [](const auto& ticket) { return KeDataManager::Instance().Material->GetCount(ticket->Id) > 0; };
    // none_of is also true for an empty list, so the hint shows as well when the tables hold no
    // such tickets.
    m_goNoTicket->SetActive(std::ranges::none_of(tickets, isHeld));
  };
  SubscribeUntilUnload(KeDataManager::Instance().Material->UpdatedAt, showWhereTicketsComeFrom);
  for (int i = 0; i < tickets.Count(); ++i) {
    if (!m_uiFastBattleItem.HasIndex(i)) {
      m_uiFastBattleItem.push_back(KeAssetManager::Instance().GetAsset<KeUISFastBattleItem>(
          EAssetType::Battle, "Common/Com_Adventure_Ticket", m_trItemRoot));
    }
    m_uiFastBattleItem[i]->Init(tickets[i], OnBtnUseItem);
  }
}

KEST_REGISTER(KeUIFastBattleRwdPreview, KeUIWindow) {
  KEST_FIELDS(trRewardItems);
  KEST_HANDLERS(OnBtnOK, OnBtnCancel);
}

// The drops depend on the stage being hunted, while the item id is only kept for the request. A
// stage that the tables lack gives the drop id 0.
void KeUIFastBattleRwdPreview::Init(int itemId) {
  iItemId = itemId;
  const auto stage = KeTableManager::Instance().Hunt()[KeDataManager::ClearHuntID()];
  ShowDropChances(stage ? stage->PreRwd : 0, trRewardItems);
}

void KeUIFastBattleRwdPreview::OnBtnOK() {
  Close();
  FastHuntRewardAsync();
}

// Reads iItemId only to build the request; after the wait it works from the response. A failed
// request changes no data and opens nothing.
Task<> KeUIFastBattleRwdPreview::FastHuntRewardAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, FastHuntRewardReq{iItemId});
  if (result != KTResult::KTR_SUCCESS) co_return;

  KeDataManager& data = KeDataManager::Instance();
  KeUIManager& ui = KeUIManager::Instance();
  const auto changeset = KeUserDataChangeset::New(res->item_change_list)->Apply();
  data.SetShopTriggerList(res->shop_trigger_change_list);
  // The changeset is already applied here, so the rewards count even when the report is not shown.
  if (IsHuntRewardExplained())
    ui.OpenPopup<KeUIAutoBattleReport>(KeDefine::UI_FAST_BATTLE_REWARD)->Init(*res, *changeset);
  KeUIUtils::ShowTriggerShop();

  const int newLv = data.IsLevelUp(res->level_change_list);
  // Both changesets are applied ahead of the branch below, so level and age items reach the
  // player's data whether or not a notice opens.
  const auto levelChangeset = KeUserDataChangeset::New(res->level_item_change_list)->Apply();
  const auto ageChangeset = KeUserDataChangeset::New(res->age_item_change_list)->Apply();
  // A newLv of 0 means that no level was gained. Without a notice nothing else would apply the
  // level change, so it is done here.
  if (newLv == 0 || KeTutorialManager::Instance().IsPlaying()) co_return data.UpdateLv(res->level_change_list);
  // The notice applies the new level itself.
  ui.OpenNotice<KeUILevelUp>(KeDefine::UI_CHAR_LEVELUP)
      ->Init(newLv, res->level_change_list, levelChangeset, ageChangeset);
}

}  // namespace kest
