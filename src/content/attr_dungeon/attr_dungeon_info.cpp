/*
 * Lists the stages of one weekday's dungeon and leads from a stage to its party window or its
 * reward preview. KeUIAttrDungeonInfo holds the group and builds a row for each of its stages; the
 * rows find the window again through their parents. When the day turns out to be closed, rows and
 * party window both go back through LeaveClosedDay, which closes the window and tells its opener.
 */
#include "assets/asset_manager.h"
#include "content/attr_dungeon/attr_dungeon_windows.h"
#include "content/attr_dungeon/attr_party_setting.h"
#include "content/attr_dungeon/day_rules.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/content/day_dungeon_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/rewards/reward_preview.h"
#include "items/icons/icon_sub_char.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextCountOfMax = 2000132;
constexpr int kTextDayClosed = 2003900;
constexpr int kTextNoTickets = 2001433;
constexpr int kTextStageRewards = 2000582;

}  // namespace

// One stage: its boss, its price in tickets, and today's wins against the limit.
class KeUISAttrDungeonInfoItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Must run before a button is pressed, as both handlers read m_tableStage unchecked. Marks are
  // set for either outcome, not just switched on, so nothing remains from a stage shown earlier.
  void Init(Ref<KeTableDayDungeonStageData> stage) {
    m_tableStage = std::move(stage);
    m_txName->SetText(GetString(m_tableStage->Name));
    m_CharIcon->SetIconSubChar(m_tableStage->BossChar, 0, 0);
    m_txTicket->SetText(ToNumberString(m_tableStage->ReqTicket));

    // Exactly one of the enter button and the lock is shown, both decided by this value.
    const bool playable = AttrDungeon::IsPlayable(m_tableStage->Day, m_tableStage->Step);
    m_goClearMark->SetActive(AttrDungeon::IsCleared(m_tableStage->Day, m_tableStage->Step));
    m_goEnterBtn->SetActive(playable);
    m_goLock->SetActive(!playable);
    const auto record = KeDataManager::Instance().DayDungeon->GetStageById(m_tableStage->Id);
    // A stage without a record counts as zero wins.
    const int wins = record ? record->win_count : 0;
    m_txWinCount->SetText(GetString(kTextCountOfMax, wins, m_tableStage->TryLimit));
    // At the limit the button stays visible but cannot be pressed: with a limit of 3, two wins
    // leave it enabled and three disable it.
    m_goEnterBtn->Get<Button>()->SetInteractable(wins < m_tableStage->TryLimit);
  }

 private:
  void OnBtnEnterAttrDungeon() {
    auto& ui = KeUIManager::Instance();
    // Asked again at the press, because the day may have closed since the row was drawn.
    if (!AttrDungeon::IsOpen(m_tableStage->Day)) {
      KeUIUtils::DrawLineMsg(GetString(kTextDayClosed));
      // This closes the window the row belongs to, so nothing after it may use the row.
      if (const auto info = GetNode()->GetInParents<KeUIAttrDungeonInfo>(KeUIAttrDungeonInfo::PartKey()))
        info->LeaveClosedDay();
      return;
    }
    // Too few tickets end the press before the current stage is set, so a refused attempt leaves
    // that choice unchanged.
    if (!KeUIUtils::ReqCheckUserAttrDungeonTicket(m_tableStage->ReqTicket)) {
      return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextNoTickets), EMessageBox::Ok);
    }
    // The stage is recorded here because the party window is handed only the day.
    KeDataManager::Instance().DayDungeon->SetCurrentId(m_tableStage->Day, m_tableStage->Id);
    const auto info = GetNode()->GetInParents<KeUIAttrDungeonInfo>(KeUIAttrDungeonInfo::PartKey());
    ui.OpenBody<KeUIAttrDungeonPartySetting>(KeUIAttrDungeonPartySetting::kPath, info)
        ->SetDayType(m_tableStage->Day, [info] {
          // The callback holds the window and not this row, since a Refresh in the meantime puts
          // the rows away. A window already closed is left alone, so its opener is not told twice.
          if (info && info->IsOpened()) info->LeaveClosedDay();
        });
  }

  void OnBtnAttrDungeonReward() {
    const auto rewards = KeTableManager::Instance().RewardGroup()[m_tableStage->Rwd];
    // A stage whose reward group is not in the table opens no preview.
    if (!rewards) return;
    const auto info = GetNode()->GetInParents<KeUIAttrDungeonInfo>(KeUIAttrDungeonInfo::PartKey());
    const auto preview = KeUIManager::Instance().OpenPopup<KeUIRewardPreview>(KeDefine::UI_REWARD_PREVIEW, info);
    preview->InitRwd(rewards, false);
    preview->SetDescText(GetString(kTextStageRewards));
  }

  Handle<Text> m_txName;
  Handle<KeUISIconSubChar> m_CharIcon;
  Handle<Node> m_goEnterBtn;
  Handle<Node> m_goClearMark;
  Handle<Text> m_txTicket;
  Handle<Node> m_goWinCount;
  Handle<Text> m_txWinCount;
  Handle<Node> m_goLock;
  Ref<KeTableDayDungeonStageData> m_tableStage;
};

KEST_REGISTER(KeUISAttrDungeonInfoItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_CharIcon, m_goEnterBtn, m_goClearMark, m_txTicket, m_goWinCount, m_txWinCount, m_goLock);
  KEST_HANDLERS(OnBtnEnterAttrDungeon, OnBtnAttrDungeonReward);
}

KEST_REGISTER(KeUIAttrDungeonInfo, KeUIAttrTicketWindow) {
  KEST_FIELDS(m_imgBG, m_imgIcon, m_txName, m_trAttrDungeonRoot);
}

void KeUIAttrDungeonInfo::OnStart() {
  Options = EUIWindowOption::ExclusiveInLayer;
  // Wins and clear marks are read only while a row is being filled, so a change in the records
  // needs a full redraw.
  RefreshOn(KeDataManager::Instance().Events->DayDungeonChanged);
}

void KeUIAttrDungeonInfo::LeaveClosedDay() {
  // The window closes first; the opener's callback, which may be empty, runs after that.
  Close();
  if (m_onDayClosed) m_onDayClosed();
}

// Sets the header only. The stage rows are built by Refresh, which needs the group stored here.
void KeUIAttrDungeonInfo::Init(Ref<KeTableDayDungeonGrpData> group, std::function<void()> onDayClosed) {
  tableDungeon = std::move(group);
  m_onDayClosed = std::move(onDayClosed);
  KeUIUtils::SetImage(tableDungeon->MenuBG, m_imgBG);
  KeUIUtils::SetImage(tableDungeon->TitleIcon, m_imgIcon);
  m_txName->SetText(GetString(tableDungeon->Name));
}

void KeUIAttrDungeonInfo::Refresh() {
  auto& assets = KeAssetManager::Instance();
  assets.PutAssetChild(m_trAttrDungeonRoot);
  // Without a group the old rows are still removed, and none are added.
  if (!tableDungeon) return;
  for (const auto& stage : KeTableManager::Instance().DayDungeonStage()) {
    // A stage's Day holds the Id of its group: the group with Id 3 gets the stages whose Day is 3,
    // in table order.
    if (stage->Day != tableDungeon->Id) continue;
    assets.GetAsset<KeUISAttrDungeonInfoItem>(EAssetType::UI, KeDefine::UI_ATTR_DUNGEON_ITEM, m_trAttrDungeonRoot)
        ->Init(stage);
  }
}

}  // namespace kest
