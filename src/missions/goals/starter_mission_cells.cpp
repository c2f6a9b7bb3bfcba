/*
 * Fills the rows of the starter popup and the steps of its special track, and claims the rewards
 * of both. What a cell shows comes from the table row or step it is given, set against the shared
 * starter data. A claim sends its request, records the result in that data, opens the reward popup
 * and then asks the starter popup to redraw, if it is still there. Recording must come before
 * redrawing, because the redraw reads the claimed state back from the data.
 */
#include "missions/goals/starter_mission_cells.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/color_utils.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/missions/mission_data.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/rewards/get_reward.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "missions/goals/goal_row.h"
#include "missions/goals/starter_mission_main.h"
#include "net/api_server.h"
#include "protocol/shop_event/mission.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/text_effects.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextCount = 2000141;
constexpr int kTextPoints = 2002554;
constexpr char kRewardSeparator[] = ", ";
constexpr float kDimmedAlpha = 0.4F;

KeStarterMissionData& Starter() { return *KeDataManager::Instance().StarterMission; }

// The track is a single row, the table's first; an empty table gives null, which Init checks for.
Ref<KeTableStarterMissionSpecialData> SpecialTrack() {
  return Tables().StarterMissionSpecial().Count() > 0 ? Tables().StarterMissionSpecial().Get(0) : nullptr;
}

// Starter claims open the reward popup, whether or not the starter popup is still there.
void ShowClaim(const List<Ref<ItemChangeBaseProto>>& changes) {
  // The popup's items are generated from the applied changeset, so this has to come first.
  const auto applied = KeUserDataChangeset::New(changes)->Apply();
  KeDataManager::Instance().NewMark->IsDirty.Set(true);
  KeUIManager::Instance()
      .OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST)
      ->Init(applied->GenerateRwdItems(true), EIconActiveOptions::None);
}

}  // namespace

KEST_REGISTER(KeUIStarterMissionCell, KeAssetUI) {
  KEST_FIELDS(m_imgBorder, m_imgIcon, m_trIcon, m_txName, m_txDesc, m_txReward, m_goStatus);
  KEST_HANDLERS(OnBtnIcon, OnBtnGo, OnBtnReward);
}

void KeUIStarterMissionCell::SetStarterData(Ref<KeTableStarterMissionData> row) {
  // Cells are reused, and the search below may find no record. Without this, the previous
  // mission's progress would stay on the cell. The row passed in must not be null, as it is read
  // straight away.
  Clear();
  m_tableStarter = std::move(row);
  m_tableRewardFix = Tables().RewardFix()[m_tableStarter->RwdFix];
  m_tableAchieveMissionType = Tables().AchieveMissionType()[m_tableStarter->Type];
  for (const auto& record : Starter().missions) {
    // Progress is kept by mission type, not by id, so missions of the same type share one value
    // and differ in their goals.
    if (static_cast<int>(record->type) == m_tableStarter->Type) {
      m_starterProto = record;
      break;
    }
  }

  const std::int64_t goal = m_tableStarter->Condi;
  const std::int64_t value = m_starterProto ? m_starterProto->value : 0;
  // A goal already met on a locked day is not claimable, so it falls through to Play: 5 of 5 on
  // day 4 while DayIndex is 3 shows as in progress.
  EAchieveMissionStatus status = EAchieveMissionStatus::Begin;
  if (IsStarterRewarded(Starter(), *m_tableStarter)) {
    status = EAchieveMissionStatus::Finish;
  } else if (IsStarterClaimable(Starter(), *m_tableStarter)) {
    status = EAchieveMissionStatus::Reward;
  } else if (value > 0) {
    status = EAchieveMissionStatus::Play;
  }
  ShowGoalStatus(m_goStatus, status);

  m_txName->SetText(m_tableAchieveMissionType ? GetStringOrEmpty(m_tableAchieveMissionType->Title) : "");
  m_txReward->SetText(GoalRewardText(m_tableRewardFix, kRewardSeparator));
  const std::string desc = m_tableAchieveMissionType ? GetStringOrEmpty(m_tableAchieveMissionType->Desc) : "";
  // The value is capped at the goal, so 12 against a goal of 10 reads as 10 of 10.
  m_txDesc->SetText(desc + " " + GetString(kTextCount, ToNumberString(std::min(value, goal)), ToNumberString(goal)));

  // An icon made by an earlier fill is put back first, or icons would pile up in a reused cell.
  KeAssetManager::Instance().PutAssetChild(m_trIcon);
  // A mission with its own icon uses the two images; otherwise the first reward element stands in,
  // built as an item icon under m_trIcon.
  const bool hasIcon = m_tableStarter->Icon != 0;
  m_imgBorder->SetActive(hasIcon);
  m_imgIcon->SetActive(hasIcon);
  if (hasIcon) {
    KeUIUtils::SetTableIconImage(m_tableStarter->Icon, m_imgIcon);
    KeUIUtils::SetTableIconImage(m_tableStarter->Grade, m_imgBorder);
  } else if (const auto element = FirstRewardElement(m_tableRewardFix)) {
    KeUIUtils::CreateItemIcon(element->Type, element->Par, -1, m_trIcon, EItemIconOptions::HideSubInfo);
  }
}

void KeUIStarterMissionCell::Clear() {
  m_starterProto = nullptr;
  m_tableStarter = nullptr;
  m_tableAchieveMissionType = nullptr;
  m_tableRewardFix = nullptr;
}

void KeUIStarterMissionCell::OnBtnGo() {
  if (m_tableAchieveMissionType) KeUIUtils::GoShortcut(m_tableAchieveMissionType->Shortcut);
}

void KeUIStarterMissionCell::OnBtnReward() {
  if (m_tableStarter) StarterMissionRewardAsync(m_tableStarter->Id);
}

Task<> KeUIStarterMissionCell::StarterMissionRewardAsync(int id) {
  // The popup is looked up before the wait, while the cell is known to sit inside it.
  const Handle<KeUIStarterMissionMain> popup =
      GetNode()->GetInParents<KeUIStarterMissionMain>(KeUIStarterMissionMain::PartKey());
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(KeUIWindowRef::Around(*GetNode()), StarterMissionRewardReq{.meta_id = id});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The id comes from the argument, not from m_tableStarter, since the cell may have been filled
  // with another mission during the wait.
  Starter().AddRewardId(id);
  ShowClaim(res->item_change_list);
  if (context.IsValid() && popup) popup->UpdateLayout();
}

KEST_REGISTER(KeUIStarterRwdSpecialCell, KeAssetUI) {
  KEST_FIELDS(m_txPoint, m_imgReward, m_txCount, m_outlineCount, m_cgParent, goComplete, goArrow, goNew);
  KEST_HANDLERS(OnBtnSpecial);
}

void KeUIStarterRwdSpecialCell::Init(int missionIndex) {
  specialIndex = missionIndex;
  const auto track = SpecialTrack();
  m_tableRwdElem =
      track && track->Rwd.HasIndex(missionIndex) ? Tables().RewardElement()[track->Rwd[missionIndex]] : nullptr;
  // With no reward element the rest of the cell is left untouched, and OnBtnSpecial ignores taps
  // by the same test.
  if (!m_tableRwdElem) return;

  KeUIUtils::SetTableItemImage(m_tableRwdElem->Type, m_tableRwdElem->Par, m_imgReward);
  const RwdType type = m_tableRwdElem->Type;
  // These currency images are shown at their own size; other rewards keep the size set for the
  // image.
  if (type == RwdType::DiaFree || type == RwdType::GoldFree || type == RwdType::DiaPaid) m_imgReward->SetNativeSize();
  m_txCount->SetText(ToNumberString(m_tableRwdElem->ValMin));
  // A step without a condition needs 0 points.
  possilbePoint = track->Condi.HasIndex(missionIndex) ? track->Condi[missionIndex] : 0;
  m_txPoint->SetText(GetString(kTextPoints, possilbePoint));

  // SpecialRewardStep is both the number of steps claimed and the index of the next one. At 2,
  // cells 0 and 1 are complete, cell 2 is bright and the later ones are dimmed.
  const bool isDue = Starter().SpecialRewardStep == missionIndex;
  m_cgParent->alpha = isDue ? 1 : kDimmedAlpha;
  m_outlineCount->SetEffectColor(KeUtils::HexToColor(isDue ? "000000" : "9a9a9a"));
  goComplete->SetActive(missionIndex < Starter().SpecialRewardStep);
  goNew->SetActive(isDue && Starter().RwdPoint >= possilbePoint);
  // The arrow leads to the next step, so the last one has none.
  goArrow->SetActive(missionIndex + 1 < track->Rwd.Count());
}

void KeUIStarterRwdSpecialCell::OnBtnSpecial() {
  if (!m_tableRwdElem) return;
  // This is the condition that lights goNew, so a marked cell claims and an unmarked one explains
  // its reward.
  if (Starter().SpecialRewardStep == specialIndex && Starter().RwdPoint >= possilbePoint) {
    // Cell 2 sends step 3.
    SpecialRewardAsync(Starter().SpecialRewardStep + 1);
    return;
  }
  // Equipment with a table row gets its own tooltip; anything else, including equipment whose row
  // is missing, falls back to name and description.
  const auto equip = m_tableRwdElem->Type == RwdType::Equip ? Tables().ItemEquip()[m_tableRwdElem->Par] : nullptr;
  if (equip) return OpenItemTooltip(equip, m_imgReward->GetNode());
  OpenItemTooltip(KeUIUtils::GetItemName(m_tableRwdElem->Type, m_tableRwdElem->Par),
                  KeUIUtils::GetItemDesc(m_tableRwdElem->Type, m_tableRwdElem->Par), m_imgReward->GetNode());
}

// The wire counts steps from 1.
Task<> KeUIStarterRwdSpecialCell::SpecialRewardAsync(int step) {
  const Handle<KeUIStarterMissionMain> popup =
      GetNode()->GetInParents<KeUIStarterMissionMain>(KeUIStarterMissionMain::PartKey());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()), StarterMissionSpecialRewardReq{.step = step});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The step sent also equals the new number of claimed steps, so after sending 3 the cell with
  // index 3 becomes the due one.
  Starter().UpdateRewardStep(step);
  ShowClaim(res->item_change_list);
  // The redraw puts back every cell of the track, this one included, so nothing of the cell should
  // be used after it.
  if (context.IsValid() && popup) popup->UpdateSpecialRwd();
}

}  // namespace kest
