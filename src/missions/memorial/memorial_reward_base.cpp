/*
 * Presents a claimed memorial gift in two windows. The first shows the character, a message and a
 * closed box; a tap plays the box's opening, and the second window then lists the contents.
 * Closing the second closes the first. The routines wait on the window's own entry animation, so
 * nothing happens to the box before the window is in.
 */
#include "missions/memorial/memorial_reward_base.h"

#include "assets/asset_manager.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "protocol/core/item.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/style_pack.h"
#include "ui/utils/items.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kBoxIdleClip[] = "UI_Memorial_BoxIdle";
constexpr char kBoxOpenClip[] = "UI_Memorial_BoxIOpen";
// How much of its opening the box has played when the contents show.
constexpr float kBoxOpenEnough = 0.75f;
// From Sunday.
constexpr std::array kWeekdayTexts = {2003468, 2003462, 2003463, 2003464, 2003465, 2003466, 2003467};

void CreateIcons(const List<Ref<RwdItemProto>>& rewards, Handle<Node> root) {
  // Puts back the icons of an earlier gift, since the window may be reused.
  KeAssetManager::Instance().PutAssetChild(root);
  for (const auto& reward : rewards) {
    KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count, root,
                              EItemIconOptions::StyleSubInfoRed);
  }
}

}  // namespace

// What was in the box.
class KeUIMemorialGetReward : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIMemorialGetReward> Init(const MemorialGift& gift) {
    CreateIcons(gift.rewards, m_trItemRoot);
    CreateIcons(gift.vipRewards, m_trBonusRoot);
    m_trBonus->SetActive(gift.hasVipBonus);
    m_txDesc->SetText(GetString(2201));
    m_txDesc2->SetText(GetString(2001871));
    // Returned so that the caller can chain the close action to it.
    return this;
  }

 private:
  void OnBtnClose() {
    // A tap during the entry animation is ignored, so the contents cannot be dismissed before they
    // have come in.
    if (!Get<Animator>()->IsPlaying()) Close();
  }

  Handle<Node> m_trItemRoot;
  Handle<Node> m_trBonus;
  Handle<Node> m_trBonusRoot;
  Handle<Text> m_txDesc;
  Handle<Text> m_txDesc2;
};

KEST_REGISTER(KeUIMemorialGetReward, KeUIWindow) {
  KEST_FIELDS(m_trItemRoot, m_trBonus, m_trBonusRoot, m_txDesc, m_txDesc2);
  KEST_HANDLERS(OnBtnClose);
}
KEST_REGISTER(KeUIMemorialRewardBase, KeUIWindow) {
  KEST_FIELDS(m_imgBg, m_trChar, m_trGiftBox);
  KEST_HANDLERS(OnBtnReward);
}

Handle<KeUIMemorialRewardBase> KeUIMemorialRewardBase::Init(MemorialGift gift) {
  const JobType job = KeDataManager::Instance().User->MainJobType;
  // The backgrounds are indexed from 0 and the jobs from 1. A job outside this range leaves the
  // background as it is.
  if (job >= JobType::JT_SWORDMAN && job <= JobType::JT_MAGICIAN) m_imgBg->Apply(static_cast<int>(job) - 1);
  m_gift = std::move(gift);
  isOpenAsked = false;
  return this;
}

void KeUIMemorialRewardBase::OnSetupView() {
  // Frame 0 of the opening clip shows the box closed, which also resets a box left open by an
  // earlier use.
  m_trGiftBox->Sample(kBoxOpenClip, 0);
  LoadChar();
  ShowMessage();
  StartRoutine(IdleOnceIn());
}

bool KeUIMemorialRewardBase::ProcessSelfBackNavigation() {
  OnBtnReward();
  return true;
}

void KeUIMemorialRewardBase::LoadChar() {
  KeAssetManager& assets = KeAssetManager::Instance();
  // The figure is borrowed from the asset manager and must go back before another is taken. The
  // exchange clears the handle, so it is not returned twice if no new figure is found.
  if (m_goChar) assets.PutBack(EAssetType::Character, std::exchange(m_goChar, nullptr));

  const KeDataManager& data = KeDataManager::Instance();
  // At an age without everyday clothes she comes dressed for her job.
  auto avatar = KeUIUtils::FindMainAvatarData(data.MainChar->CharId, true);
  if (!avatar) avatar = KeUIUtils::FindMainAvatarData(data.MainChar->CharId, false);
  const auto show = avatar ? KeTableManager::Instance().CharShow()[avatar->CharShow] : nullptr;
  if (show)
    m_goChar = assets.GetAsset(EAssetType::Character, data.IsIOSReview ? show->Illust_IOS : show->Illust, m_trChar);
}

void KeUIMemorialRewardBase::ShowMessage() {
  const KeDataManager& data = KeDataManager::Instance();
  const auto label = [this](std::string_view path) { return GetNode()->Find(path)->Get<Text>(); };
  label("Win/Transform/Txt")->SetText(GetString(2003457, data.User->DaughterName.Value()));
  label("Win/Transform/Day/Txt")->SetText(GetString(2003458, GetString(kWeekdayTexts.at(data.DayOfWeek))));
  label("Win/Footer/Txt")->SetText(GetString(2003459, data.User->DaughterName.Value()));
}

Routine KeUIMemorialRewardBase::IdleOnceIn() {
  while (Get<Animator>()->IsPlaying()) co_await NextFrame();
  // The same entry animation also holds back OpenBox. Without this check the idle clip could
  // replace an opening that has already started.
  if (!isOpenAsked) m_trGiftBox->Play(kBoxIdleClip);
}

void KeUIMemorialRewardBase::OnBtnReward() {
  isOpenAsked = true;
  // Further taps while the box is opening do nothing, so one opening shows the contents once.
  if (!opening.IsRunning()) opening = StartRoutine(OpenBox());
}

// A tap while the window comes in opens the box once it is in.
Routine KeUIMemorialRewardBase::OpenBox() {
  while (Get<Animator>()->IsPlaying()) co_await NextFrame();
  // Must start before the loop below, which reads the progress of the clip now playing.
  m_trGiftBox->Play(kBoxOpenClip);
  while (m_trGiftBox->Current()->NormalizedTime() < kBoxOpenEnough) co_await NextFrame();
  KeUIManager::Instance()
      .OpenNotice<KeUIMemorialGetReward>("Attendance/PopUP_Memorial_Reward")
      ->Init(m_gift)
      ->SetCloseAction(Guarded([this] { Close(); }));
}

}  // namespace kest
