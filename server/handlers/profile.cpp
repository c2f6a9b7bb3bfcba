/*
 * Checks and applies the changes a player makes to her profile, her guild's name and her settings.
 * The handlers share one order: test the request, take the price where there is one, then write
 * the new value, so that a request refused by these tests costs nothing. The user's and the
 * character's renames go through ChargeRename, while the guild's is paid through ChangeGuild. A
 * coupon is noted as used in ProfileState and its gift travels by mail.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/text/strings.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/user.h"
#include "protocol/core/user_setting.h"
#include "protocol/shop_event/coupon.h"
#include "server/handler.h"
#include "server/handlers/profile_state.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/new_account.h"
#include "shared_rules/hero_names.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_tables.h"

// The player's own profile: names, portrait, introduction, coupons and the settings that the server keeps.
namespace kest::server {
namespace {

// The Mail row that brings a coupon's gift.
constexpr int kCouponMail = 11;

struct Coupon {
  std::string_view code;
  RwdType type;
  int count;
};
// Codes of the sample world; a code is typed exactly, case and all.
constexpr std::array kCoupons = {
    Coupon{"HELLOVALLEY", RwdType::DiaFree, 300},
    Coupon{"LANTERNS2026", RwdType::GoldFree, 50'000},
};

// A ticket of that kind when she holds one, else the diamonds of the constants.
void ChargeRename(Call& call, ItemMatType ticketType, bool useTicket) {
  // The request's flag alone chooses the price; what she holds is not looked at here.
  if (!useTicket) return Charge(call, CostType::DiaFreeFirst, call.constants.NameChangeDiaCost);
  // The last of that kind, as the client picks it.
  const auto tickets = call.tables.ItemMat().FindAll([&](const auto& row) { return row->Type == ticketType; });
  // Calling back() on an empty list is undefined, so this test has to stand before it.
  Require(!tickets.empty(), KTResult::BadMaterialMetaId);
  Charge(call, CostType::Material, 1, tickets.back()->Id);
}

// A portrait belongs to a character: one whose Char is 1009 needs an owned character with char_id
// 1009, main or sub.
bool MayWear(const Reading& call, const KeTablePortraitData& portrait) {
  const auto hasChar = [&](const Ref<CharProto>& owned) { return owned->char_id == portrait.Char; };
  return std::ranges::any_of(call.account.main_chars, hasChar) ||
         std::ranges::any_of(call.account.sub_char_info, hasChar);
}

}  // namespace

KEST_HANDLE(IntroduceUpdateReq) {
  const std::string& text = req.introduce;
  Require(Utf16Length(text) <= call.constants.UserIntroduceCnt && !call.tables.GetCheckBanWord(text),
          KTResult::BadParameter);
  call.user.introduce = text;
}

KEST_HANDLE(UserNameUpdateReq) {
  const std::string& name = req.name;
  Require(IsValidName(call, name), KTResult::KTR_CREATE_FORMAT_USER_NAME);
  // Her present name counts as taken too, so she cannot pay for a change to the same name.
  Require(name != call.user.user_name && !IsNeighbourName(call, name), KTResult::KTR_CREATE_USE_USER_NAME);
  ChargeRename(call, ItemMatType::CHANGE_NAME_USER, req.use_ticket);
  call.user.user_name = name;
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(CharNameUpdateReq) {
  const std::string& name = req.name;
  Require(IsValidName(call, name) && name != call.user.char_name && !IsHeroName(call.tables, name),
          KTResult::KTR_CREATE_FORMAT_CHAR_NAME);
  ChargeRename(call, ItemMatType::CHANGE_NAME_CHAR_MAIN, req.use_ticket);
  call.user.char_name = name;
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(GuildNameUpdateReq) {
  const auto guild = Need(call.account.guild, KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
  Require(guild->guild_idx == req.guild_idx, KTResult::BadGuildIdx);
  // The null test comes first, since a missing guild_member would otherwise be read for its grade.
  Require(call.account.guild_member && call.account.guild_member->member_grade == GuildGradeType::GUILD_GRADE_LEADER,
          KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
  const std::string& name = req.guild_name;
  Require(IsValidName(call, name), KTResult::KTR_GUILD_NAME_INVALID);
  const auto others = NeighbourGuilds(call);
  Require(
      name != guild->guild_name &&
          std::ranges::none_of(others, [&](const NeighbourGuild& other) { return other.guild->guild_name == name; }),
      KTResult::KTR_GUILD_NAME_DUPLICATE);
  // The price goes in as a negative amount: a cost of 500 is passed as -500.
  res.guild_change_list = ChangeGuild(call, 0, -call.constants.GuildNameChangeDiaCost);
  guild->guild_name = name;
  res.guild_info = guild;
  // Raised after the rename, so that a listener reading the guild finds the new name.
  call.Raise(GuildNews{GuildNews::Kind::Renamed, call.user.user_idx});
}

KEST_HANDLE(PortraitUpdateReq) {
  const auto portrait = Need(call.tables.Portrait()[req.portrait_id]);
  Require(MayWear(call, *portrait), KTResult::BadCharMetaId);
  call.user.portrait_id = portrait->Id;
}

KEST_HANDLE(CouponUseReq) {
  const std::string& code = req.couponCode;
  const auto* coupon = std::ranges::find(kCoupons, std::string_view(code), &Coupon::code);
  Require(coupon != kCoupons.end(), KTResult::BadCouponCode);
  auto& used = call.State<ProfileState>().used_coupons;
  // A used code gets the same result as an unknown one, and nothing is recorded or sent for
  // either.
  Require(!used.Contains(code), KTResult::BadCouponCode);
  // The list is a reference into the state; through a copy this entry would be lost and the coupon
  // could be used again.
  used.push_back(code);
  SendMail(call, kCouponMail, {Share(RwdItemProto{coupon->type, 0, coupon->count})});
}

KEST_HANDLE(UserSettingUpdateReq) {
  UserSettingProto& setting = *call.account.user_setting_info;
  // Each value has its own save flag, so false or an empty list can be stored on purpose, and a
  // request with a flag unset leaves that setting as it was.
  if (req.equip_auto_sell_grade_list_save) setting.equip_auto_sell_grade_list = req.equip_auto_sell_grade_list;
  if (req.push_off_list_save) setting.push_off_list = req.push_off_list;
  if (req.char_sub_favorite_list_save) setting.char_sub_favorite_list = req.char_sub_favorite_list;
  if (req.party_raid_noti_off_save) setting.party_raid_noti_off = req.party_raid_noti_off;
  if (req.guild_member_login_noti_off_save) setting.guild_member_login_noti_off = req.guild_member_login_noti_off;
  if (req.land_war_attack_noti_off_save) setting.land_war_attack_noti_off = req.land_war_attack_noti_off;
  if (req.explore_open_noti_off_save) setting.explore_open_noti_off = req.explore_open_noti_off;
  if (req.guild_raid_open_noti_off_save) setting.guild_raid_open_noti_off = req.guild_raid_open_noti_off;
  if (req.equip_auto_enchant_popup_off_save) setting.equip_auto_enchant_popup_off = req.equip_auto_enchant_popup_off;
}

}  // namespace kest::server
