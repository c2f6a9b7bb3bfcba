/*
 * Lists the weekday dungeon groups and lets the player enter one or pay to open it for today.
 * Refresh rebuilds the cells from the table, and each cell works out its own marks from the day
 * rules. A purchase goes from the cell through a confirmation to the server, and its reply is
 * written into the shared data. The window redraws on the NewDay and DayDungeonChanged events, so
 * cells are not updated one by one.
 */
#include "assets/asset_manager.h"
#include "content/attr_dungeon/attr_dungeon_windows.h"
#include "content/attr_dungeon/day_rules.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/color_utils.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/content/day_dungeon_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/lobby/quest.h"
#include "net/api_server.h"
#include "protocol/battle_guild/day_dungeon.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/text_effects.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextBuyDay = 2003187;
constexpr int kTextBuyDayDetail = 2003188;
constexpr int kTextNextDayIn = 2001889;

}  // namespace

// One weekday's group: its picture and name, and what it costs to open it today.
class KeUISAttrDungeonItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableDayDungeonGrpData> group) {
    // Refresh may pass null when the table has no group for today. The cell then stays unfilled,
    // and both handlers do nothing because tableDungeon is null.
    if (!group) return;
    tableDungeon = std::move(group);
    KeUIUtils::SetImage(tableDungeon->ButtonBG, ImgBG);
    TxtTite->SetText(GetString(tableDungeon->Name));
    if (const auto gradient = TxtTite->GetNode()->Get<KeTextGradient>()) {
      gradient->SetColors(KeUtils::HexToColor(tableDungeon->FirstColor),
                          KeUtils::HexToColor(tableDungeon->SecondColor));
    }
    const bool memorial = KeUIQuest::IsMemorialDay();
    const bool todays = tableDungeon->Id == AttrDungeon::Today();
    const bool open = AttrDungeon::IsOpen(tableDungeon->Id);
    // The memorial mark needs both conditions, so a closed group never carries it.
    GoMemorialDay->SetActive(open && memorial);
    GoToday->SetActive(todays);
    // Today's group never shows the lock. If today is 2, group 4 is locked until it is open, while
    // group 2 shows the today mark instead.
    GoLock->SetActive(!open && !todays);
    TxtLockDia->SetText(ToNumberString(tableDungeon->ReqDia));
  }

 private:
  void OnBtnSelect() {
    if (!tableDungeon) return;
    const auto main = GetNode()->GetInParents<KeUIAttrDungeonMain>(KeUIAttrDungeonMain::PartKey());
    // The info window gets this window's refresh as its callback, so leaving a closed day also
    // redraws the list.
    KeUIManager::Instance()
        .OpenBody<KeUIAttrDungeonInfo>(KeDefine::UI_ATTR_DUNGEON_INFO, main)
        ->Init(tableDungeon, main->RefreshAction());
  }

  void OnBtnOpenDay() {
    // The price is checked before the alert opens, so a player who fails the check is never asked
    // to confirm.
    if (!tableDungeon || !KeUIUtils::ReqCheckUserData(CostType::DiaFreeFirst, 0, tableDungeon->ReqDia)) return;
    const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
    alert->SetText(GetString(kTextBuyDay) + "\n" + GetString(kTextBuyDayDetail), {},
                   GetString(kTextNextDayIn, KeUIUtils::ConvertRemainDateTime(KeTime::UntilNextDay())));
    alert->SetCost(CostType::DiaFreeFirst, tableDungeon->ReqDia);
    // Only the id is captured. The cell may be put away by a Refresh while the alert is open, so
    // neither this lambda nor the static BuyAsync may depend on it.
    alert->SetOnConfirm([grpId = tableDungeon->Id] { BuyAsync(grpId); });
  }

  static Task<> BuyAsync(int grpId) {
    // With no cell to start from, the window is looked up through the manager, and the request is
    // sent on its behalf.
    const KeUIWindowRef main = KeUIManager::Instance().WindowOf<KeUIAttrDungeonMain>();
    const auto [result, res, context] = co_await KTApiServer::Instance().Send(main, DayDungeonGrpBuyReq{grpId});
    // A failed purchase changes no local data.
    if (result != KTResult::KTR_SUCCESS) co_return;

    // The day records are updated before the item changes are applied, so anything that reacts to
    // the new balance already finds them current.
    KeDataManager::Instance().DayDungeon->UpdateChanges(res->day_dungeon_change_list);
    KeUserDataChangeset::New(res->item_change_list)->Apply();
  }

  Handle<Image> ImgBG;
  Handle<Text> TxtTite;
  Handle<Node> GoLock;
  Handle<Text> TxtLockDia;
  Handle<Node> GoMemorialDay;
  Handle<Node> GoToday;
  Ref<KeTableDayDungeonGrpData> tableDungeon;
};

KEST_REGISTER(KeUISAttrDungeonItem, KeAssetUI) {
  KEST_FIELDS(ImgBG, TxtTite, GoLock, TxtLockDia, GoMemorialDay, GoToday);
  KEST_HANDLERS(OnBtnSelect, OnBtnOpenDay);
}

KEST_REGISTER(KeUIAttrDungeonMain, KeUIAttrTicketWindow) { KEST_FIELDS(m_trItemParent); }

void KeUIAttrDungeonMain::OnStart() {
  KeUIQuest::UpdateOnClose(*this);
  // Which group is today's depends on the date, so the list must be rebuilt when the day turns.
  RefreshOn(Data().Events->NewDay);
  RefreshOn(Data().Events->DayDungeonChanged);
}

// Today's group comes first, unless every group is open for the memorial day.
void KeUIAttrDungeonMain::Refresh() {
  auto& assets = KeAssetManager::Instance();
  // The old cells go first, or each redraw would add a second set below them.
  assets.PutAssetChild(m_trItemParent);
  const auto& groups = KeTableManager::Instance().DayDungeonGrp();
  const auto add = [&](Ref<KeTableDayDungeonGrpData> group) {
    assets.GetAsset<KeUISAttrDungeonItem>(EAssetType::UI, KeDefine::UI_ATTR_DUNGEON_CELL, m_trItemParent)
        ->Init(std::move(group));
  };
  // Zero means that no group leads. With today at 3 the order is 3 and then the others as in the
  // table; on a memorial day it is the plain table order.
  const int first = KeUIQuest::IsMemorialDay() ? 0 : AttrDungeon::Today();
  if (first != 0) add(groups[first]);
  for (const auto& group : groups) {
    // The leading group was added above, so it is skipped here to keep it from appearing twice.
    if (group->Id != first) add(group);
  }
}

}  // namespace kest
