/*
 * Holds the steps that battle modes share around a fight: swapping the party setting for the
 * battle window, checking the VIP level for a skip, and settling levels and gifts afterwards.
 */
#include "battle/modes/mode_steps.h"

#include "battle/party/party_setting.h"
#include "battle/window/battle_window.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "home/rewards/level_up.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextSkipNeedsVip = 2000270;

}  // namespace

Handle<KeUIBattle> OpenModeBattle(Handle<KeUIWindow> partySetting, std::string_view path,
                                  Ref<BattleStartProto> record) {
  // Read before the party setting closes, since the battle window takes its place above the same
  // parent.
  const KeUIWindowRef parent = partySetting ? partySetting->PrevWindow() : KeUIWindowRef();
  if (partySetting) partySetting->Close();
  const auto battle = KeUIManager::Instance().Open<KeUIBattle>(path, EUIOpenType::BattleLayer2, parent);
  if (!battle) return battle;
  battle->m_BattleManager->InitBattle(std::move(record));
  const auto setting = partySetting.As<KeUIBattlePartySetting>();
  // Only a mode window takes an end action. It gets null if the opener was not a
  // KeUIBattlePartySetting.
  if (const auto mode = battle.As<KeUIModeBattle>()) mode->SetOnEnd(setting ? setting->OnEnd() : nullptr);
  return battle;
}

bool CheckSkipAllowed(EVIPType type) {
  const int needed = KeUIUtils::ReqVipUserBuffCheckLv(type);
  // If level 3 is needed, 3 passes in silence, while 2 draws the message and returns false.
  if (KeDataManager::Instance().User->VipLv.Value() >= needed) return true;
  KeUIUtils::DrawLineMsg_VipName(GetString(kTextSkipNeedsVip), needed);
  return false;
}

void SettleLevels(const List<Ref<LevelChangeBaseProto>>& levelChanges, Ref<KeUserDataChangeset> levelGifts,
                  const List<Ref<ItemChangeBaseProto>>& ageGifts) {
  // Applied before the level is looked at, so the age gifts arrive even if no level was gained.
  const auto ageChanges = KeUserDataChangeset::New(ageGifts)->Apply();
  const int newLv = KeDataManager::Instance().IsLevelUp(levelChanges);
  // Zero means no new level. Otherwise UpdateLv is not called here, and the notice receives the
  // level changes together with both sets of gifts.
  if (newLv == 0) return KeDataManager::Instance().UpdateLv(levelChanges);
  KeUIManager::Instance()
      .OpenNotice<KeUILevelUp>(KeDefine::UI_CHAR_LEVELUP)
      ->Init(newLv, levelChanges, levelGifts, ageChanges);
}

}  // namespace kest
