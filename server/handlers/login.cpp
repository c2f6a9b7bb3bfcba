#include "protocol/core/login.h"

#include "engine/records/field_table.h"
#include "protocol/battle_guild/story.h"
#include "protocol/core/home.h"
#include "server/handler.h"
#include "server/server_rules/land_war.h"
#include "server/server_rules/rewards.h"
#include "server/server_rules/schedules.h"

// The user login, and what every client asks for right after it.
namespace kest::server {
namespace {

void SetLandWarRound(const Reading& call, UserLoginRes& res) {
  const LandWarRound round = LandWarRoundAt(call, call.now);
  res.land_war_current_round_type = round.type;
  res.land_war_current_round_time = round.end;
}

bool IsSameType(const records::TypeInfo& one, const records::TypeInfo& other) {
  if (one.kind != other.kind) return false;
  switch (one.kind) {
    case records::TypeKind::Record: return one.record.info == other.record.info;
    case records::TypeKind::List: return IsSameType(*one.list.element, *other.list.element);
    case records::TypeKind::Enum: return &one.enumeration() == &other.enumeration();
    default: return true;
  }
}

// As the same slot of the account, sharing its records.
void ShareSlot(records::Slot from, records::Slot to) {
  if (from.IsNull()) return to.SetNull();
  switch (from.Kind()) {
    case records::TypeKind::Int: to.Int() = from.Int(); return;
    case records::TypeKind::Long: to.Long() = from.Long(); return;
    case records::TypeKind::Float: to.Float() = from.Float(); return;
    case records::TypeKind::Double: to.Double() = from.Double(); return;
    case records::TypeKind::Bool: to.Bool() = from.Bool(); return;
    case records::TypeKind::String: to.String() = from.String(); return;
    case records::TypeKind::Enum: return to.SetEnumValue(from.EnumValue());
    case records::TypeKind::Record: return to.SetNested(from.Nested());
    case records::TypeKind::List:
      if (to.AssignPlainList(from)) return;
      to.Clear();
      for (std::size_t at = 0; at < from.Count(); ++at) ShareSlot(from.At(at), to.Append());
      return;
  }
}

// The fields that both records have, the answer's sharing the account's records: a copy of a large account cost more
// than the rest of the login. It is written out before anything else can change them, or from a copy that shares only
// the pieces, which nothing changes where they are shared.
template <records::Record From, records::Record To>
void ShareSameFields(From& from, To& to) {
  for (const records::FieldInfo& field : To::kInfo.fields) {
    const records::FieldInfo* source = From::kInfo.Find(field.Key());
    if (source && IsSameType(*source->type, *field.type)) ShareSlot({*source, &from}, {field, &to});
  }
}

}  // namespace

KEST_HANDLE(UserLoginReq) {
  if (!call.IsToday(call.account.last_login_at)) call.Raise(Progress{AchieveMissionType::AMT_LOGIN_COUNT});
  call.account.last_login_at = call.now;
  RefreshCharacters(call);

  ShareSameFields(call.account, res);
  call.account.notice = nullptr;
  res.main_char_info = MainChar(call);
  res.current_server_time = call.now;
  res.server_time_zone = call.constants.BaseTimeZone;
  res.party_raid_base_at = res.pvp_base_at = StartOfSchedules(call);
  SetLandWarRound(call, res);
}

KEST_ON(NewDay) {
  call.user.today_guild_login_reward = false;
  call.account.user_alba->alba_ad_watch_count = 0;
  for (const auto& stage : call.account.day_dungeon_stage_list) stage->win_count = 0;
}

// Features set their marks and add their events with KEST_AFTER.
KEST_HANDLE(HomeInfoReq) {
  // The mark says what the box will show, and until when.
  res.new_mark_info = Share(NewMarkProto{});
  for (const Ref<MailProto>& mail : call.account.mail_list) {
    if (!IsInMailbox(call, *mail)) continue;
    res.new_mark_info->is_mail = true;
    res.new_mark_info->mail_until = std::max(res.new_mark_info->mail_until, mail->expire_at);
  }
}

KEST_HANDLE(StoryModeInfoReq) {
  res.story_mode_list = call.account.story_mode_list;
  res.relation_story_meta_id_list = call.account.relation_story_list;
}

}  // namespace kest::server
