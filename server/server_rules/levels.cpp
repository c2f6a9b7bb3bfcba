/*
 * Turns experience into levels and settles what follows from them: age, outfit, party slots,
 * diamonds and open contents. Both user and VIP experience go through the same climb over their
 * own tables. Age is never stored but read from the level, so whatever compares before and after
 * must take the old values before climbing.
 */
#include "server/server_rules/levels.h"

#include "server/events.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "shared_rules/portraits.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/unlock_tables.h"

namespace kest::server {
namespace {

constexpr int kDiaPerAge = 100;

// For tables whose row holds the `Exp` that fills its level.
template <class Table, class Exp>
void Climb(const Table& levels, int& level, Exp& exp, std::int64_t gain) {
  Require(gain >= 0, KTResult::BadCount);
  const auto toFill = [&] { return Need(levels[level], KTResult::BadMetaData)->Exp; };
  // The stored exp counts from the start of the current level. Each pass subtracts that level's
  // need before the level rises, as toFill reads the current one. With needs of 100 and 150, level
  // 1 at 80 gaining 200 makes 280, then 180, then 30 at level 3.
  for (gain += exp; gain >= toFill() && levels.Has(level + 1); ++level) gain -= toFill();
  // Only at the last level can more than the need be left, and the surplus is dropped.
  exp = static_cast<Exp>(std::min<std::int64_t>(gain, toFill()));
}

// Grants diamonds apart from the changes that the call has gathered.
ItemChanges Gift(Call& call, int diamonds) {
  // The gathered changes are set aside so that the second take holds the gift alone, then they are
  // put back.
  const ItemChanges gathered = call.TakeChanges();
  Grant(call, RwdType::DiaFree, 0, diamonds);
  ItemChanges gift = call.TakeChanges();
  for (const auto& change : gathered) call.AddChange(*change);
  return gift;
}

}  // namespace

ExpGain GrantExp(Call& call, std::int64_t exp) {
  UserProto& user = call.user;
  const int oldLevel = user.lv;
  const AgeType oldAge = Age(call);
  const int oldSlots = OpenPartySlots(call);
  Climb(call.tables.UserLv(), user.lv, user.exp, exp);

  // Built after the climb, so it holds the new exp; lv_change is added to this same object later,
  // and stays unset when no level was gained.
  const auto change = Share(LevelChangeBaseProto{.exp_change = Share(LevelChangeExpProto{exp, user.exp})});
  if (user.lv == oldLevel) return {{change}};

  // A new age wears that age's first outfit: the one worn is for the age before.
  if (Age(call) != oldAge) WearAvatar(call, AvatarFor(call, user.main_job_type));
  RefreshCharacters(call);
  change->lv_change = Share(LevelChangeLvProto{.delta_exp = exp,
                                               .exp = user.exp,
                                               .lv = user.lv,
                                               .main_char_info = MainChar(call),
                                               .sub_char_info = call.account.sub_char_info,
                                               .avatar_id = user.avatar_id,
                                               .party_info = FillOpenedSlots(call, oldSlots)});
  call.Raise(LevelUp{oldLevel, user.lv});
  // Going from level 9 to 12 gives 30 diamonds.
  return {{change},
          Gift(call, kDiamondsPerLevel * (user.lv - oldLevel)),
          Gift(call, kDiaPerAge * (static_cast<int>(Age(call)) - static_cast<int>(oldAge)))};
}

void GrantVipExp(Call& call, int exp) {
  const int fromVipLv = call.user.vip_lv;
  Climb(call.tables.Vip(), call.user.vip_lv, call.user.vip_exp, exp);
  RaiseTokensForVip(call, fromVipLv);
}

// As the client works it out: the age of the last level reached that opens one.
AgeType Age(const Reading& call) {
  AgeType age = AgeType::AGE_8;
  for (const auto& row : call.tables.UserLv()) {
    // A later row overrides an earlier one, so the result relies on rows in rising level order; an
    // OpenAge of 0 leaves the age as it was.
    if (row->Id <= call.user.lv && row->OpenAge != 0) age = static_cast<AgeType>(row->OpenAge);
  }
  return age;
}

int AvatarFor(const Reading& call, JobType type) {
  const int age = static_cast<int>(Age(call));
  const auto fits = [&](const KeTableAvatarData& avatar) {
    return avatar.ReqAge == age && (avatar.ReqJobType == JobType{} || avatar.ReqJobType == type);
  };
  const auto worn = call.tables.Avatar()[call.user.avatar_id];
  if (worn && fits(*worn)) return worn->Id;
  const auto first = call.tables.Avatar().Find([&](const auto& row) { return fits(*row); });
  // With no fitting outfit she keeps the one she has.
  return first ? first->Id : call.user.avatar_id;
}

void WearAvatar(Call& call, int avatarId) {
  // This must come before avatar_id is overwritten, as it needs the old outfit too.
  call.user.portrait_id = PortraitAfterLooks(call.tables, call.user.portrait_id, call.user.avatar_id, avatarId);
  call.user.avatar_id = avatarId;
}

void RequireOpen(const Reading& call, EContentsOpen content) {
  const auto row = call.tables.ContentsOpen()[content];
  // Contents without a row are open to everyone; otherwise both bounds must be met, each
  // inclusive.
  Require(!row || (call.user.lv >= row->Lv && call.user.hunt_id >= row->Stage), KTResult::KTR_NOT_CONTENTS_OPEN);
}

}  // namespace kest::server
