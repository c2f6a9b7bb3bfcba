/*
 * Copies the server's settings into lists and turns its separate notice flags into entries of
 * NotiOff, where an entry means off.
 */
#include "data/user_setting.h"

#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "engine/io/preferences.h"
#include "protocol/core/user_setting.h"

namespace kest {

void KeUserSetting::UpdateInfo(Ref<UserSettingProto> setting) {
  // Comes before the null check, so the device's switch applies even without a record. The
  // preference stores on, hence the negation.
  UpdateNotiOff(NotiType::All, !KePlayerPrefs::GetBool(KeDefine::SET_USER_GAME_ALARM_SETTING, true));
  if (!setting) return;

  AutoSellGradeList = setting->equip_auto_sell_grade_list;
  PushOff = setting->push_off_list;
  CharFavoriteList = setting->char_sub_favorite_list;
  UpdateNotiOff(NotiType::PartyRaidOpen, setting->party_raid_noti_off);
  UpdateNotiOff(NotiType::GuildMemberLogin, setting->guild_member_login_noti_off);
  UpdateNotiOff(NotiType::LandWarAttack, setting->land_war_attack_noti_off);
  UpdateNotiOff(NotiType::ExploreOpen, setting->explore_open_noti_off);
  UpdateNotiOff(NotiType::GuildRaidOpen, setting->guild_raid_open_noti_off);
  UpdateNotiOff(NotiType::AutoUpgrade, setting->equip_auto_enchant_popup_off);
}

void KeUserSetting::UpdateNotiOff(NotiType type, bool off) {
  if (!off) NotiOff.Remove(type);
  // The check keeps each kind in the list once at most.
  if (off && !GetIsNotiOff(type)) NotiOff.push_back(type);
  if (type != NotiType::All) return;

  // Reached for All alone; the other kinds are not saved here.
  KePlayerPrefs::SetBool(KeDefine::SET_USER_GAME_ALARM_SETTING, !off);
  Preferences::Save();
}

}  // namespace kest
