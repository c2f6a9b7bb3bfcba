/*
 * Shows on the content hub which contents have something new, and whether the party raid buff and
 * the memorial day apply. All marks are set as the view is set up. The five marks for new things
 * are also set again when a window that registered through UpdateOnClose closes.
 */
#include "home/lobby/quest.h"

#include "character/interaction/char_interact_manager.h"
#include "core/states/game_state_manager.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/user_data.h"
#include "engine/scene/bindings.h"
#include "title/time_reward_event.h"
#include "ui/utils/new_marks.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_REGISTER(KeUIQuest, KeUIMain) {
  KEST_FIELDS(m_goPvpNew, m_goAttrDungeonNew, m_goPartyRaidNew, m_goPartyRaidBuff, m_goMemorailDay, m_goDefenseWarNew,
              m_goBossRetryNew);
  KEST_HANDLERS(OnBtnClose);
}

bool KeUIQuest::IsMemorialDay() {
  const KeDataManager& data = KeDataManager::Instance();
  return data.User->MemorialDay.Value() == KeDataRules::ConvertDayOfWeek(data.DayOfWeek);
}

void KeUIQuest::OnSetupView() {
  KeCharInteractManager::Instance().StopInteraction();
  UpdateNewIconQuest();
  // These two are set only here. UpdateNewIconQuest leaves them alone.
  m_goPartyRaidBuff->SetActive(TimeRewardEventIconController::IsBuffPartyRaid());
  m_goMemorailDay->SetActive(IsMemorialDay());
}

void KeUIQuest::UpdateNewIconQuest() {
  m_goPvpNew->SetActive(KeUIUtils::IsNewPvp());
  m_goAttrDungeonNew->SetActive(KeUIUtils::IsNewAttrDungeon());
  m_goPartyRaidNew->SetActive(KeUIUtils::IsNewPartyRaid());
  m_goDefenseWarNew->SetActive(KeUIUtils::IsNewDefenseWar());
  m_goBossRetryNew->SetActive(KeUIUtils::IsNewBossRetry());
}

void KeUIQuest::UpdateOnClose(const KeUIWindow& content) {
  content.OnCloseAsObservable().Subscribe(&content, [] {
    // The hub is looked up at the moment of closing, not held from the start, so a window closing
    // without the hub does nothing.
    if (const auto hub = KeUIManager::Instance().FindByClass<KeUIQuest>()) hub->UpdateNewIconQuest();
  });
}

void KeUIQuest::OnBtnClose() { KeGameStateManager::Instance().ChangeState(EGameState::Home); }

}  // namespace kest
