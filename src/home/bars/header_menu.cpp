/*
 * Shows the player's name, portrait, level, power and currencies, redrawing each part when its
 * data changes. OnSetupView draws the first values and subscribes; level and gold are drawn once
 * without their effect, so that only later changes can light it. The two effects run on separate
 * timers, which PlayEffect restarts.
 */
#include "home/bars/header_menu.h"

#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/character_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr double kEffectSeconds = 5;

// Needs a loaded user; OnSetupView returns before subscribing when there is none, so the update
// methods are not reached without one.
KeUserData& User() { return *KeDataManager::Instance().User; }

Routine ShowForAWhile(Handle<Node> effect) {
  effect->SetActive(true);
  co_await Delay(kEffectSeconds);
  effect->SetActive(false);
}

}  // namespace

KEST_REGISTER(KeUIHeaderMenu, KeUIMain) {
  KEST_FIELDS(m_txUserLv, m_txNickName, m_txBattlePoint, m_txUserGold, m_goGoldFx, m_txUserDiamond, m_imgMainCharIcon,
              m_imgExp, m_goExpFx);
  KEST_HANDLERS(OnBtnUserInfo, OnBtnDiaShop);
}

void KeUIHeaderMenu::OnSetupView() {
  if (!KeDataManager::Instance().User) return;
  User().PortraitId.Subscribe(this, [this](int id) { KeUIUtils::SetPortrait(id, m_imgMainCharIcon); });
  User().Name.Subscribe(this, [this](const std::string& name) { m_txNickName->SetText(KeUIUtils::PlayerText(name)); });

  UpdateLv(false);
  // Skip(1) drops the value delivered on subscribing, which would otherwise play the level effect
  // as the header opens.
  User().Lv.AsObservable().Skip(1).Subscribe(this, [this] { UpdateLv(true); });
  User().Exp.Subscribe(this, [this] { UpdateExp(); });

  // The hunt party's power follows whatever changes it, wherever she is.
  UpdateBattlePoint();
  auto& events = *KeDataManager::Instance().Events;
  for (auto* changed :
       {&events.PartiesChanged, &events.CharactersChanged, &events.EquipUpdated, &events.LevelChanged}) {
    changed->Subscribe(this, [this] { UpdateBattlePoint(); });
  }
  // This first call also fills m_lGold, so the next change is compared with the real amount and
  // not with 0.
  UpdateGold(false);
  User().GoldTotal.AsObservable().Skip(1).Subscribe(this, [this] { UpdateGold(true); });
  User().DiaTotal.Subscribe(this, [this](int count) { m_txUserDiamond->SetText(ToNumberString(count)); });
}

// Their timers ended when the header was hidden.
void KeUIHeaderMenu::OnEnable() {
  m_goExpFx->SetActive(false);
  m_goGoldFx->SetActive(false);
}

void KeUIHeaderMenu::PlayEffect(Handle<Node> effect, RoutineHandle& timer) {
  // The old timer must stop first, or it would switch the effect off early: a second gain 3
  // seconds after the first keeps it lit until second 8, not second 5.
  timer.Stop();
  timer = StartRoutine(ShowForAWhile(effect));
}

void KeUIHeaderMenu::UpdateLv(bool playFx) {
  if (playFx) PlayEffect(m_goExpFx, m_levelTimer);
  m_txUserLv->SetText(ToNumberString(User().Lv.Value()));
  // The gauge is redrawn too, because a new level changes the experience it is measured against
  // even if Exp stays the same.
  UpdateExp();
}

// At the last level the gauge is full.
void KeUIHeaderMenu::UpdateExp() {
  // With 30 of 120 experience the gauge fills to 0.25. A missing row or a need of 0 gives 1, which
  // also avoids dividing by zero.
  const auto level = KeTableManager::Instance().UserLv()[User().Lv.Value()];
  m_imgExp->SetFillAmount(
      level && level->Exp > 0 ? static_cast<float>(User().Exp.Value()) / static_cast<float>(level->Exp) : 1);
}

void KeUIHeaderMenu::UpdateBattlePoint() {
  m_txBattlePoint->SetText(ToNumberString(KeDataManager::Instance().GetPartyBattlePoint(PartyType::PARTY_NORMAL)));
}

void KeUIHeaderMenu::UpdateGold(bool playFx) {
  // The exchange stores the new total and yields the old one: going from 500 to 700 plays the
  // effect, while spending down to 200 only changes the text.
  const std::int64_t before = std::exchange(m_lGold, User().GoldTotal.Value());
  if (playFx && m_lGold > before) PlayEffect(m_goGoldFx, m_goldTimer);
  m_txUserGold->SetText(ToNumberString(m_lGold));
}

void KeUIHeaderMenu::OnBtnUserInfo() {
  if (KeUIUtils::RequireScreen(KeDefine::UI_USERINFO_MAIN))
    KeUIManager::Instance().OpenPopup(KeDefine::UI_USERINFO_MAIN);
}

void KeUIHeaderMenu::OnBtnDiaShop() { KeUIUtils::OpenDiamondShop(); }

}  // namespace kest
