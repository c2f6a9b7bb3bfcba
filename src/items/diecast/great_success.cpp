/*
 * Fills a reward window from a changeset: Init turns the changes into rewards, lays their icons
 * out over a fixed list of places, and keeps the changeset so that the total button can hand it to
 * a second popup. The two bonus setters have to come after Init, because Init hides the node that
 * both of them switch.
 */
#include "items/diecast/great_success.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/rewards/get_reward.h"
#include "protocol/core/item.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextGodPointBonus = 2003180;
constexpr int kTextEquipBonus = 2004080;

}  // namespace

KEST_REGISTER(KeUIGetRewardGreatSuccess, KeUIWindow) {
  KEST_FIELDS(m_trItemRoot, m_goAllBtn, txtGodPointBonus, rtGodPointBonus, txtEquipBonus);
  KEST_HANDLERS(OnBtnTotalItem, Close);
}

void KeUIGetRewardGreatSuccess::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [this] {
    // The icons go back to the asset manager on close, so a closed window does not hold on to
    // them.
    for (const auto& place : m_trItemRoot) KeAssetManager::Instance().PutAssetChild(place);
  });
}

void KeUIGetRewardGreatSuccess::Init(Ref<KeUserDataChangeset> changes) {
  changeset = changes;
  const auto rewards = changes ? changes->GenerateRwdItems(false) : List<Ref<RwdItemProto>>{};
  int place = 0;
  for (const auto& reward : rewards) {
    if (!m_trItemRoot.HasIndex(place)) break;
    // Clearing the place first keeps a second Init from stacking a new icon on the old one.
    KeAssetManager::Instance().PutAssetChild(m_trItemRoot[place]);
    m_trItemRoot[place]->SetActive(true);
    KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count, m_trItemRoot[place],
                              EItemIconOptions::StyleSubInfoRed);
    ++place;
  }
  for (; place < m_trItemRoot.Count(); ++place) m_trItemRoot[place]->SetActive(false);
  rtGodPointBonus->SetActive(false);
  // With 10 rewards the button stays hidden and with 11 it shows; the test is on the reward count,
  // not on how many places were filled.
  m_goAllBtn->SetActive(rewards.Count() > kMoreThanShown);
}

void KeUIGetRewardGreatSuccess::SetGodPointBonus(std::int64_t value) {
  txtGodPointBonus->SetText(GetString(kTextGodPointBonus, ToNumberString(value)));
  rtGodPointBonus->SetActive(value > 0);
}

void KeUIGetRewardGreatSuccess::SetEquipBonus(int value) {
  txtEquipBonus->SetText(GetString(kTextEquipBonus, ToNumberString(value)));
  rtGodPointBonus->SetActive(value > 0);
}

void KeUIGetRewardGreatSuccess::OnBtnTotalItem() {
  const auto all = KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_EQUIP_DIECAST_GREAT_SUCCESS_ETC, this);
  if (all) all->Init(changeset, false);
}

}  // namespace kest
