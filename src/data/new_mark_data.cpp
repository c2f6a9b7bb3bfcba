/*
 * Copies the server's badge flags into observable properties and clears IsDirty, since a fresh
 * answer settles what a screen had put in doubt; a null answer changes nothing, IsDirty included.
 */
#include "data/new_mark_data.h"

#include "protocol/core/home.h"

namespace kest {

void KeNewMarkData::Update(Ref<NewMarkProto> marks) {
  if (!marks) return;
  NewStory.Set(marks->is_new_story);
  AchieveMission.Set(marks->is_achieve_mission);
  Mail.Set(marks->is_mail);
  MailUntil = marks->mail_until;
  Gacha.Set(marks->is_gacha);
  StarterMission.Set(marks->is_starter_mission);
  TimeMission.Set(marks->is_time_mission);
  IsDirty.Set(false);
  IsShopVipFund.Set(marks->is_shop_vip_fund);
  EventDungeon.Set(marks->is_event_dungeon);
  EventStory.Set(marks->is_event_story);
}

}  // namespace kest
