/*
 * Checks the requests that change how the player or her guild appears, together with coupons and
 * settings. Each test logs in the demo player, sends both accepted and refused requests, and looks
 * at the result in a later answer or after Relogin, which shows what the account has kept. Where a
 * price is involved, the balance is set or noted beforehand, so that the exact cost can be
 * checked.
 */
#include "protocol/battle_guild/guild.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/login.h"
#include "protocol/core/user.h"
#include "protocol/core/user_setting.h"
#include "protocol/shop_event/coupon.h"
#include "protocol/shop_event/mail.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/neighbours.h"
#include "support/server_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"

namespace kest::test {
namespace {

using server::Call;
using ServerProfile = ServerTest;

// The material that a rename with use_ticket spends; the test gives her exactly one.
constexpr int kUserTicket = 18;

TEST_F(ServerProfile, ARenameIsCheckedAndPaidWithATicketOrDiamonds) {
  LogInDemo();
  // The names are copied into strings, so they outlive Read. One comes from the near neighbours
  // and one from the far ones, as the names of both count as taken.
  const auto [taken, takenFar] = Game().Read([](Call& call) {
    return std::pair{std::string(server::Neighbours(call).front().user_name),
                     std::string(server::SharedFarNeighbours(call)->back().user_name)};
  });
  // The first three names fail on their form, among them one of a single letter and one of 21; the
  // last two are well formed but in use.
  const struct {
    std::string name;
    KTResult result;
  } refused[] = {{"a", KTResult::KTR_CREATE_FORMAT_USER_NAME},
                 {"superadmin", KTResult::KTR_CREATE_FORMAT_USER_NAME},
                 {"Averyveryverylongname", KTResult::KTR_CREATE_FORMAT_USER_NAME},
                 {taken, KTResult::KTR_CREATE_USE_USER_NAME},
                 {takenFar, KTResult::KTR_CREATE_USE_USER_NAME}};
  for (const auto& [name, result] : refused) {
    EXPECT_EQ(Send(UserNameUpdateReq{.name = name}).result, result) << name;
  }

  int dia = 0;
  Game().Edit([&](Call& call) {
    dia = call.user.dia_free;
    FindOrAdd(call.account.materials, &MaterialProto::material_id, kUserTicket)->count = 1;
  });
  EXPECT_FALSE(Ok(UserNameUpdateReq{.name = "Lantern", .use_ticket = true})->change_list.empty());
  // The only ticket went on the rename before, and the request does not fall back to diamonds.
  EXPECT_EQ(Send(UserNameUpdateReq{.name = "Lanterns", .use_ticket = true}).result, KTResult::NeedMaterial);
  Ok(UserNameUpdateReq{.name = "Lanterns"});
  // Her own current name counts as taken too.
  EXPECT_EQ(Send(UserNameUpdateReq{.name = "Lanterns"}).result, KTResult::KTR_CREATE_USE_USER_NAME);

  const auto login = Relogin();
  EXPECT_EQ(login->user_info->user_name, "Lanterns");
  // Exactly one price is missing, so neither the rename by ticket nor any refused one cost
  // diamonds.
  EXPECT_EQ(login->user_info->dia_free, dia - Tables().GameConstant()->NameChangeDiaCost);

  EXPECT_EQ(Send(CharNameUpdateReq{.name = "Wren"}).result, KTResult::KTR_CREATE_FORMAT_CHAR_NAME) << "a hero's";
  Ok(CharNameUpdateReq{.name = "Posy"});
  Ok(IntroduceUpdateReq{.introduce = "I like quiet walks."});
  // 61 letters are too many, and the last check of this test shows that the refusal left the
  // earlier text in place.
  EXPECT_EQ(Send(IntroduceUpdateReq{.introduce = std::string(61, 'a')}).result, KTResult::BadParameter);
  EXPECT_EQ(Relogin()->user_info->char_name, "Posy");
  EXPECT_EQ(Relogin()->user_info->introduce, "I like quiet walks.");
}

TEST_F(ServerProfile, TheGuildLeaderRenamesTheGuildForCrystals) {
  LogInDemo();
  int crystals = 0;
  // 250 must pay for one rename but not for two, so the test holds only while the price is from
  // 126 to 250.
  Game().Edit([&](Call& call) { crystals = call.account.guild->guild_crystal = 250; });
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  const auto renamed = Ok(GuildNameUpdateReq{.guild_idx = guildIdx, .guild_name = "Owls"});
  EXPECT_EQ(renamed->guild_info->guild_name, "Owls");
  EXPECT_EQ(renamed->guild_info->guild_crystal, crystals - Tables().GameConstant()->GuildNameChangeDiaCost);
  EXPECT_EQ(Send(GuildNameUpdateReq{.guild_idx = guildIdx, .guild_name = "Otters"}).result,
            KTResult::KTR_GUILD_CRYSTAL_NEED);
  // She still has too few crystals at this point, yet the answer names her grade, so the grade is
  // checked first.
  Game().Edit([](Call& call) { call.account.guild_member->member_grade = GuildGradeType::GUILD_GRADE_NORMAL; });
  EXPECT_EQ(Send(GuildNameUpdateReq{.guild_idx = guildIdx, .guild_name = "Otters"}).result,
            KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
}

TEST_F(ServerProfile, APortraitMustBeOfAnOwnedCharacter) {
  LogInDemo();
  const auto [subChars, mainChars] =
      Game().Read([](Call& call) { return std::pair(call.account.sub_char_info, call.account.main_chars); });
  // A portrait counts as owned when its character is among her friends or her main characters.
  const auto isOwned = [&](const auto& row) {
    const auto has = [&](const Ref<CharProto>& owned) { return owned->char_id == row->Char; };
    return std::ranges::any_of(subChars, has) || std::ranges::any_of(mainChars, has);
  };
  const auto owned = Tables().Portrait().Find(isOwned);
  const auto unowned = Tables().Portrait().Find([&](const auto& row) { return !isOwned(row); });
  ASSERT_TRUE(owned && unowned);
  EXPECT_EQ(Send(PortraitUpdateReq{unowned->Id}).result, KTResult::BadCharMetaId);
  Ok(PortraitUpdateReq{owned->Id});
  EXPECT_EQ(Relogin()->user_info->portrait_id, owned->Id);
}

TEST_F(ServerProfile, ACouponPaysByMailOnce) {
  LogInDemo();
  const auto mails = [&] { return Ok(MailInfoReq{})->mail_list.Count(); };
  const int before = mails();
  Ok(CouponUseReq{"HELLOVALLEY"});
  EXPECT_EQ(mails(), before + 1);
  // A used code, the same code in small letters, an empty one and an unknown one all get the same
  // answer.
  for (const char* code : {"HELLOVALLEY", "hellovalley", "", "NOSUCHCODE"}) {
    EXPECT_EQ(Send(CouponUseReq{code}).result, KTResult::BadCouponCode) << code;
  }
  Relogin();
  EXPECT_EQ(Send(CouponUseReq{"HELLOVALLEY"}).result, KTResult::BadCouponCode);
  // A second code still pays, so using one code does not block the others.
  Ok(CouponUseReq{"LANTERNS2026"});
}

TEST_F(ServerProfile, SettingsKeepOnlyWhatTheirSaveFlagsSay) {
  LogInDemo();
  // The land war switch is sent without its save flag and so must stay off. The second request
  // leaves out the flag for the push list, which must keep 2 and 4.
  Ok(UserSettingUpdateReq{.push_off_list_save = true, .push_off_list = {2, 4}, .land_war_attack_noti_off = true});
  Ok(UserSettingUpdateReq{.equip_auto_sell_grade_list_save = true,
                          .equip_auto_sell_grade_list = {EquipGradeType::GRADE_1},
                          .explore_open_noti_off_save = true,
                          .explore_open_noti_off = true});
  const auto setting = Relogin()->user_setting_info;
  EXPECT_EQ(setting->push_off_list, (List<int>{2, 4}));
  EXPECT_EQ(setting->equip_auto_sell_grade_list, (List<EquipGradeType>{EquipGradeType::GRADE_1}));
  EXPECT_FALSE(setting->land_war_attack_noti_off);
  EXPECT_TRUE(setting->explore_open_noti_off);
}

}  // namespace
}  // namespace kest::test
