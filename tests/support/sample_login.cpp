/*
 * Builds a login response by hand and feeds it to the data manager, so that a test has a logged-in
 * player. SampleLogin puts the response together from small records, and a test may alter it
 * before passing it to LogIn. LogIn then needs its order: tables first, the clock next, the login
 * last.
 */
#include "support/sample_login.h"

#include "engine/async/clock.h"
#include "protocol/character_item/alba.h"
#include "protocol/character_item/job.h"
#include "protocol/core/party.h"
#include "support/sample_tables.h"

namespace kest::test {

Ref<CharProto> SampleChar(int charId, std::int64_t battlePoint) {
  return Share(CharProto{.char_id = charId,
                         .char_param = Share(CharParamProto{.battle_point = battlePoint}),
                         .star_lv = 1,
                         .awaken_lv = 1});
}

Ref<UserLoginRes> SampleLogin() {
  const auto res = MakeRef<UserLoginRes>();
  res->current_server_time = kLoginTime;
  // The time fields repeat the response's own server time, so at login no time has passed since
  // the last hunt reward or token refresh.
  res->user_info = Share(UserProto{.user_idx = 7,
                                   .user_name = "Robin",
                                   .home_char_id = 1,
                                   .main_job_type = JobType::JT_SWORDMAN,
                                   .avatar_id = 1,
                                   .lv = 10,
                                   .dia = 100,
                                   .dia_free = 500,
                                   .gold_free = 10'000,
                                   .equip_slot_id = 1,
                                   .last_hunt_reward_at = kLoginTime,
                                   .token_refresh_at = kLoginTime,
                                   .char_name = "Poppy"});
  res->user_alba = Share(UserAlbaProto{.alba_lv = 1});
  res->main_char_info = SampleChar(1, 1000);
  res->main_job_list = {Share(JobProto{.job_type = JobType::JT_SWORDMAN, .job = 1})};
  res->sub_char_info = {SampleChar(1001), SampleChar(1002)};
  // The party holds 1 and 1001 only, which leaves 1002 owned but outside it.
  res->party_info = {Share(PartyProto{.party_type = PartyType::PARTY_NORMAL, .char_id_list = {1, 1001}})};
  return res;
}

KeDataManager& LogIn(Ref<UserLoginRes> res) {
  // Tables that a test loaded beforehand, with replacements for instance, are kept.
  if (!KeTableManager::Instance().IsLoaded()) LoadSampleTables();
  Clock::SetUtcSeconds(static_cast<double>(res->current_server_time));
  KeDataManager& data = KeDataManager::Instance();
  // A refusal throws, so no test goes on with a manager that took no login.
  if (!data.OnLogin(res)) throw std::runtime_error("The login was refused");
  return data;
}

}  // namespace kest::test
