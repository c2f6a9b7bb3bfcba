/*
 * Draws one day of the stamp card and plays its stamp. SetDay looks up the reward and keeps its
 * type and item id, from which OnBtnIcon later opens the tooltip. ShowCompleteEffect starts the
 * clip, and EffectFinish tells the window that the stamp is done; each of the two derived cells
 * reports to its own track's method there, and the window carries on from that call.
 */
#include "missions/attendance/attendance_cells.h"

#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "missions/attendance/attendance_basic.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kStampClip[] = "Attendance_Stamp2";
constexpr float kSkipSpeed = 50;
constexpr float kFadedAlpha = 0.6f;
constexpr int kTextDay = 2000497;
constexpr int kTextVipExpGained = 2001880;

Ref<KeTableRwdElementData> RewardElementOf(int id) { return KeTableManager::Instance().RewardElement()[id]; }

// A null element hides the icon and empties the count, so a cell drawn again keeps nothing of its
// former reward.
void ShowElement(const Ref<KeTableRwdElementData>& element, Handle<Image> icon, Handle<Text> count) {
  icon->SetActive(element != nullptr);
  count->SetText(element ? ToNumberString(element->ValMin) : "");
  if (element) KeUIUtils::SetTableItemImage(element->Type, element->Par, icon);
}

}  // namespace

KEST_REGISTER(KeUISAttendanceCell, KeAssetUI) {
  KEST_FIELDS(txDay, imgIcon, txCount, goComplete, contents);
  KEST_HANDLERS(OnBtnIcon, OnPlayAnimationSound, EffectFinish);
}
KEST_REGISTER(KeUISAttendanceItem, KeUISAttendanceCell) { KEST_FIELDS(goVip, txVipExp, imgVipIcon, txVipCount); }
KEST_REGISTER(KeUISAttendanceBonus, KeUISAttendanceCell) {}

void KeUISAttendanceCell::SetDay(int index, int rwdId) {
  // The index counts from 0 and the label from 1, so index 0 reads as day 1.
  txDay->SetText(GetString(kTextDay, index + 1));
  const auto element = RewardElementOf(rwdId);
  // An empty type marks a cell without a reward, and OnBtnIcon opens nothing for it.
  rwdType = element ? element->Type : RwdType{};
  rwdItemId = element ? element->Par : 0;
  ShowElement(element, imgIcon, txCount);
}

void KeUISAttendanceCell::SetCompleteActive(bool complete) {
  // The popup may have closed in the middle of a stamp.
  Get<Animator>()->Sample(kStampClip, 1);
  goComplete->SetActive(complete);
  contents->alpha = complete ? kFadedAlpha : 1;
}

void KeUISAttendanceCell::ShowCompleteEffect() {
  // The redraw before a stamp has already faded this cell as complete, so it is brought back to
  // full strength first.
  contents->alpha = 1;
  goComplete->SetActive(true);
  // SkipCompleteEffect leaves the clip's speed raised, so it has to be set back before each play.
  Get<Animator>()->State(kStampClip)->speed = 1;
  Get<Animator>()->Play(kStampClip);
}

// Speeds the clip up instead of stopping it, so that it still runs to its end and the window's
// chain can go on.
void KeUISAttendanceCell::SkipCompleteEffect() { Get<Animator>()->State(kStampClip)->speed = kSkipSpeed; }

void KeUISAttendanceCell::OnPlayAnimationSound(int source) {
  KeSoundManager::PlayUISound(static_cast<ESoundSource>(source));
}

void KeUISAttendanceCell::OnBtnIcon() {
  if (rwdType == RwdType{}) return;
  const auto equip = rwdType == RwdType::Equip ? KeTableManager::Instance().ItemEquip()[rwdItemId] : nullptr;
  // An equipment row gets the fuller tooltip with part and job; equipment without a row falls
  // through to plain name and description.
  if (equip) return OpenItemTooltip(equip, imgIcon->GetNode());
  OpenItemTooltip(KeUIUtils::GetItemName(rwdType, rwdItemId), KeUIUtils::GetItemDesc(rwdType, rwdItemId),
                  imgIcon->GetNode());
}

void KeUISAttendanceItem::SetReward(int index, int normalRwd, int vipRwd, int fixedRwd) {
  SetDay(index, normalRwd);

  const auto vip = RewardElementOf(vipRwd);
  goVip->SetActive(vip != nullptr);
  // Below VIP level 1 the VIP reward is still shown, only faded.
  goVip->alpha = KeDataManager::Instance().User->VipLv.Value() < 1 ? kFadedAlpha : 1;
  ShowElement(vip, imgVipIcon, txVipCount);

  const auto vipExp = RewardElementOf(fixedRwd);
  txVipExp->SetActive(vipExp != nullptr);
  if (vipExp) txVipExp->SetText(Format("{0} {1}", GetString(kTextVipExpGained), vipExp->ValMin));
}

void KeUISAttendanceItem::EffectFinish() {
  // A cell that lies in no such window reports to nobody.
  if (const auto popup = GetNode()->GetInParents<KeUIAttendanceBasic>(KeUIAttendanceBasic::PartKey()))
    popup->FinishEventFiveAnimation();
}

void KeUISAttendanceBonus::EffectFinish() {
  if (const auto popup = GetNode()->GetInParents<KeUIAttendanceBasic>(KeUIAttendanceBasic::PartKey()))
    popup->FinishEventSevenAnimation();
}

}  // namespace kest
