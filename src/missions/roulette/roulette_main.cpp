/*
 * Runs a prize wheel for an event. Init picks the roulette's row, and the setup then builds a
 * wheel whose slots stand in the order of the reward rows. A start sends the pick to the server,
 * which decides the prize; the wheel only acts out the result. LateUpdate turns it at full speed,
 * brakes it and eases it onto the chosen slot, after which the prize popup opens. A timer counts
 * down to the end of the event and blocks new spins from then on.
 */
#include "missions/roulette/roulette_main.h"

#include <cmath>

#include "assets/asset_manager.h"
#include "battle/field/char_anim.h"
#include "character/gacha/gacha_reward_info.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/content/event_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/button.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/roulette.h"
#include "shop/event/event_banner.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/purchase/cost.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kRemainText = 2000429;
constexpr int kEndedText = 2003497;
constexpr char kWheelPath[] = "Roulette/Roulette{0}";
// Below this the wheel eases onto its slot; within the last of it, it has arrived.
constexpr float kEasingSpeed = 1;
constexpr float kArrivedDegrees = 0.5f;
// Braking that never brings the speed down would spin the wheel for ever.
constexpr float kDefaultBreak = 240;

// The shortest turn from one angle to another, in degrees.
float AngleBetween(float from, float to) {
  const float turn = std::fmod(to - from, 360.0f);
  return turn > 180 ? turn - 360 : turn < -180 ? turn + 360 : turn;
}

}  // namespace

KEST_REGISTER(KeUIRouletteMain, KeUIWindow) {
  KEST_FIELDS(m_trRouletteRoot, m_btStart, m_TopCostInfo, m_CenterCostInfo, m_trSDCharRoot, m_TxRemainTime, m_TxTitle,
              m_TxDesc, m_TxDeco, m_imgTopBanner, m_imgBG);
  KEST_OPTIONAL_FIELDS(m_fBaseSpeed, m_fBreakSpeed, m_fBaseRollingTime);
  KEST_HANDLERS(OnBtnWheel, OnBtnClose, OnBtnReward);
}

// Must run before OnSetupView, which reads the row chosen here and closes the window when there is
// none.
void KeUIRouletteMain::Init(Ref<EventMainDataProto> data, bool bHideBanner) {
  m_EventMainData = std::move(data);
  m_bHideBanner = bHideBanner;
  // A pooled window must not keep the wheel of an event before.
  m_RouletteData = m_EventMainData ? Tables().Roulette()[m_EventMainData->event_roulette] : nullptr;
}

void KeUIRouletteMain::OnStart() {
  Options = EUIWindowOption::ExclusiveInAllLayers;
  OnCloseAsObservable().Subscribe(this, [this] {
    m_btStart->SetInteractable(true);
    if (m_goWheel) m_goWheel->Destroy();
    // Cleared before ResetStatus, which would otherwise turn a wheel that has just been destroyed.
    m_goWheel = m_rtWheel = nullptr;
    ResetStatus();
  });
}

void KeUIRouletteMain::OnSetupView() {
  if (!m_RouletteData) return Close();
  m_bExpired = false;
  KeUIUtils::SetImage(m_RouletteData->RouletteBoardBg, m_imgBG);
  KeUIUtils::SetImage(m_RouletteData->RouletteDescImage, m_imgTopBanner);
  coRemainTimer.Stop();
  if (!m_bHideBanner) ShowEventBanner(m_EventMainData->event_roulette, m_EventMainData->banner_link);

  // The figure is put back before a new one is taken, as the player's character or clothes may
  // have changed since.
  if (m_uiCharSD) KeAssetManager::Instance().PutBack(EAssetType::SDCharacter, std::exchange(m_uiCharSD, nullptr));
  const auto& mainChar = Data().MainChar;
  const auto show =
      mainChar ? KeDataManager::GetCharShow(mainChar->CharId, mainChar->Job, Data().User->AvatarId.Value()) : nullptr;
  if (show) m_uiCharSD = KeAssetManager::Instance().GetAsset(EAssetType::SDCharacter, show->Sd, m_trSDCharRoot);
  // With no figure this is null, and SetFigureAnimation does nothing.
  m_uiCharAnim = m_uiCharSD ? m_uiCharSD->GetInChildren<Skeleton>() : nullptr;
  SetFigureAnimation(false);

  m_TopCostInfo->SetAsset(m_RouletteData->CostType, m_RouletteData->CostItem);
  m_TxTitle->SetText(GetStringOrEmpty(m_EventMainData->home_btn_name));
  m_TxDesc->SetText(GetStringOrEmpty(m_RouletteData->Desc));
  m_TxDeco->SetText(GetStringOrEmpty(m_RouletteData->RouletteText));
  SetStartPrice();
  // The order of this list is the order of the slots: an index found here is also used as a slot
  // number and as an angle.
  rouletteRewardList =
      Tables().RewardRoulette().FindAll([&](const auto& row) { return row->EventRoulette == m_RouletteData->Id; });
  LoadWheel();
  // Without a wheel there is nothing to spin, so the countdown is not started.
  if (!m_goWheel) return;
  coRemainTimer = StartRoutine(RemainTimer());
}

void KeUIRouletteMain::LoadWheel() {
  if (m_goWheel) m_goWheel->Destroy();
  m_SlotList.clear();
  // There is a separate wheel asset for each number of rewards: eight rows load
  // "Roulette/Roulette8".
  m_goWheel = KeAssetManager::Instance().GetInstantAsset(EAssetType::UI, Format(kWheelPath, rouletteRewardList.Count()),
                                                         m_trRouletteRoot);
  m_rtWheel = m_goWheel;
  if (!m_goWheel) return;
  m_rtWheel->SetRotation(0);
  const auto slots = m_goWheel->Children();
  for (int i = 0; i < slots.Count(); ++i) {
    const Handle<Node>& slot = slots[i];
    // A slot beyond the rewards gets no icon but still joins the slot list, because it takes up
    // its share of the circle.
    if (i < rouletteRewardList.Count()) {
      if (const auto element = Tables().RewardElement()[rouletteRewardList[i]->RwdElement]) {
        // A slot without an "Icon" child holds the icon itself.
        const Handle<Node> holder = slot->Find("Icon") ? slot->Find("Icon") : slot;
        const auto icon =
            KeUIUtils::CreateItemIcon(element->Type, element->Par, 0, holder, EItemIconOptions::HideSubInfo);
        if (icon) KeUIUtils::SetIconActiveOptions(icon, element->Type, EIconActiveOptions::HideAll);
        if (const auto count = slot->Find("Count")) count->Get<Text>()->SetText(Format("x{0:n0}", element->ValMin));
      }
    }
    m_SlotList.push_back(slot);
  }
}

void KeUIRouletteMain::OnEnable() {
  // Restarts the countdown that OnDisable stopped. Before the setup has built a wheel there is
  // nothing to resume.
  if (m_goWheel && m_EventMainData && !coRemainTimer.IsRunning()) coRemainTimer = StartRoutine(RemainTimer());
}

void KeUIRouletteMain::OnDisable() { coRemainTimer.Stop(); }

// Rewrites the remaining time once a second. When the end comes it disables the start button; a
// spin already under way is left to finish.
Routine KeUIRouletteMain::RemainTimer() {
  const DateTime end = KeTime::ConvertToLocalTime(KeTime::ConvertToDateTime(m_EventMainData->end_at));
  if (end <= KeTime::NowOnServerTimeZone()) co_return;
  while (end > KeTime::NowOnServerTimeZone()) {
    m_TxRemainTime->SetText(GetString(kRemainText, KeUIUtils::ConvertRemainDateTime(end)));
    co_await Delay(1);
  }
  m_bExpired = true;
  m_btStart->SetInteractable(false);
  m_TxRemainTime->SetText(GetString(kEndedText));
}

// Decides how the next spin is paid. Owning exactly ReqVal is enough for the roulette's own cost;
// one less switches to diamonds. OnBtnWheel and PickAsync rely on the flag set here, so it has to
// be refreshed whenever the holdings change.
void KeUIRouletteMain::SetStartPrice() {
  const std::int64_t own = Data().GetOwnAsset(m_RouletteData->CostType, m_RouletteData->CostItem, false);
  m_bUseDia = own < m_RouletteData->ReqVal;
  if (m_bUseDia) return m_CenterCostInfo->SetCost(CostType::DiaFreeFirst, m_RouletteData->ReqDia);
  m_CenterCostInfo->SetCost(m_RouletteData->CostType, m_RouletteData->ReqVal, m_RouletteData->CostItem);
}

void KeUIRouletteMain::OnBtnWheel() {
  if (!m_RouletteData || m_bRolling || m_bExpired) return;
  // Paying with the roulette's own cost needs no confirmation; diamonds are spent only after the
  // alert is confirmed.
  if (!m_bUseDia) return Spin();
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetCost(CostType::DiaFreeFirst, m_RouletteData->ReqDia);
  alert->SetOnConfirm(Guarded([this] { Spin(); }));
}

void KeUIRouletteMain::Spin() {
  // Disabled before the request goes out: m_bRolling is not set until the reply is in, and a
  // second tap could otherwise send a second pick.
  m_btStart->SetInteractable(false);
  PickAsync();
}

// Sends the pick, books the result and sets the wheel in motion. By the time it turns, the prize
// is already the player's.
Task<> KeUIRouletteMain::PickAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EventRoulettePickReq{.roulette_id = m_RouletteData->Id, .use_dia = m_bUseDia});
  if (result != KTResult::KTR_SUCCESS) {
    // A failed pick gives the button back, unless the event ended during the wait.
    if (context.IsValid() && !m_bExpired) m_btStart->SetInteractable(true);
    co_return;
  }
  // Applied even if the window has closed, since the cost and the prize are settled on the server.
  KeUserDataChangeset::New(res->item_change_list)->Apply();
  if (!context.IsValid()) co_return;
  m_iSelectIndex = rouletteRewardList.IndexWhere([&](const auto& row) { return row->Id == res->reward_id; });
  // Has to come before m_bRolling is set below, because it clears that flag and restores the
  // starting speed and time.
  ResetStatus();
  // The pick has changed what the player owns, so the price, and perhaps its currency, is worked
  // out again.
  SetStartPrice();
  m_TopCostInfo->SetAsset(m_RouletteData->CostType, m_RouletteData->CostItem);
  // Reached when the reward is not in the list or there is no wheel: the spin is skipped and the
  // button returned.
  if (m_iSelectIndex < 0 || !m_rtWheel || m_SlotList.empty()) {
    if (!m_bExpired) m_btStart->SetInteractable(true);
    co_return;
  }
  const float braking = rouletteRewardList[m_iSelectIndex]->Break;
  m_fBreakSpeed = braking > 0 ? braking : kDefaultBreak;
  m_bRolling = true;
  KeSoundManager::PlayUISound(ESoundSource::Roulette_Wheel);
  SetFigureAnimation(true);
  // The wheel turns by negative angles, so slot i comes to the top at minus i shares of the
  // circle. With 8 slots a share is 45 degrees, and index 3 stops at -135.
  finalRotate = -(360.0f / static_cast<float>(m_SlotList.Count()) * static_cast<float>(m_iSelectIndex));
}

// Puts the wheel upright and restores the speed and the time at full speed, ready for the next
// spin.
void KeUIRouletteMain::ResetStatus() {
  m_bRolling = false;
  if (m_rtWheel) m_rtWheel->SetRotation(0);
  m_fCurrentTime = m_fBaseRollingTime;
  m_fCurrentSpeed = m_fBaseSpeed;
}

// Moves the wheel a step each frame. It keeps full speed until m_fCurrentTime runs out, then loses
// m_fBreakSpeed degrees per second every second, and once at kEasingSpeed or below it eases
// towards finalRotate.
void KeUIRouletteMain::LateUpdate() {
  if (!m_bRolling || !m_rtWheel) return;
  const float dt = Clock::DeltaTime();
  m_fCurrentTime -= dt;
  const float angle = m_rtWheel->Rotation();
  if (m_fCurrentSpeed > kEasingSpeed) {
    // At the default braking of 240, a speed of 600 takes about 2.5 seconds to fall to the easing
    // speed.
    if (m_fCurrentTime <= 0) m_fCurrentSpeed -= m_fBreakSpeed * dt;
    m_rtWheel->SetRotation(std::fmod(angle - m_fCurrentSpeed * dt, 360.0f));
    return;
  }
  // Covers a share of the remaining gap equal to the frame time: with 100 degrees left and a frame
  // of 0.02 seconds, it turns 2 degrees. The cap at 1 keeps a long frame from carrying it past the
  // slot.
  const float eased = angle + AngleBetween(angle, finalRotate) * std::min(dt, 1.0f);
  m_rtWheel->SetRotation(eased);
  if (std::abs(AngleBetween(eased, finalRotate)) > kArrivedDegrees) return;
  // Closes the last half degree, which easing alone would only creep towards.
  m_rtWheel->SetRotation(finalRotate);
  m_bRolling = false;
  ShowPrize();
}

// Only shows the prize, which PickAsync has already booked.
void KeUIRouletteMain::ShowPrize() {
  const auto element = Tables().RewardElement()[rouletteRewardList[m_iSelectIndex]->RwdElement];
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD, this);
  // Shared by the popup's closing and by the case where there is nothing to show, so that the
  // button and the figure recover either way.
  const auto onClosed = [this] {
    if (!m_bExpired) m_btStart->SetInteractable(true);
    SetFigureAnimation(false);
  };
  if (!popup || !element) return onClosed();
  popup->Init({Share(RwdItemProto{element->Type, element->Par, element->ValMin})}, EIconActiveOptions::None);
  // Limited to the first closing, so a popup opened again later for something else does not call
  // back here.
  popup->OnCloseAsObservable().First().Subscribe(this, onClosed);
}

void KeUIRouletteMain::SetFigureAnimation(bool spinning) {
  if (m_uiCharAnim) {
    KeCharAnim::SetSkelAnimation(m_uiCharAnim, spinning ? EBattleActorSDAni::Idle_2 : EBattleActorSDAni::Idle_1, true);
  }
}

// The start button doubles as the sign that no pick or prize is pending. After the event has ended
// it stays disabled, so the first condition lets the player out as soon as the wheel stands still.
bool KeUIRouletteMain::MayClose() const { return (m_bExpired && !m_bRolling) || m_btStart->IsInteractable(); }

void KeUIRouletteMain::OnBtnClose() {
  if (!MayClose()) return;
  StopAllRoutines();
  Close();
}

bool KeUIRouletteMain::ProcessSelfBackNavigation() {
  OnBtnClose();
  // The key counts as handled even when closing is refused, so it does not pass on during a spin.
  return true;
}

void KeUIRouletteMain::OnBtnReward() {
  const auto preview = KeUIManager::Instance().OpenPopup<KeUIGachaRewardInfo>(KeDefine::UI_GACHA_REWARD_PREVIEW);
  // Given the same rows that the wheel was built from, so the preview lists what can be won here.
  if (preview) preview->InitRouletteRwd(rouletteRewardList);
}

}  // namespace kest
