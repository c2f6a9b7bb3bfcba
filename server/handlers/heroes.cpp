/*
 * Answers requests to make a character from pieces, to pay for a first share and to change an
 * outfit. Each handler checks the request against the tables and the account before it changes
 * anything. The two that move items finish with TakeChanges, which fills the change list of the
 * reply.
 */
#include <array>
#include <optional>

#include "protocol/character_item/main_char.h"
#include "protocol/character_item/sub_char.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/levels.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"

namespace kest::server {
namespace {

// Meeting a friend counts by her grade, from R up.
std::optional<AchieveMissionType> SummonKindOf(int grade) {
  using enum AchieveMissionType;
  constexpr std::array kByGrade{AMT_CHAR_SUB_GET_R_COUNT, AMT_CHAR_SUB_GET_SR_COUNT, AMT_CHAR_SUB_GET_SSR_COUNT,
                                AMT_CHAR_SUB_GET_UR_COUNT};
  // Grade 2 is index 0, so 2 gives R and 5 gives UR. Grades 1 and 6 fall outside the array and
  // give nullopt, and the summon then raises no progress.
  constexpr int kFirstCountedGrade = 2;
  const int index = grade - kFirstCountedGrade;
  if (index < 0 || index >= static_cast<int>(kByGrade.size())) return std::nullopt;
  return kByGrade[static_cast<std::size_t>(index)];
}

}  // namespace

// A character's pieces, once enough are gathered, make the character.
KEST_HANDLE(CharSubSummonReq) {
  // The request names the character, not the piece, so the row is searched for by what it makes.
  const auto piece = call.tables.ItemPieceChar().Find([&](const auto& row) { return row->MixResult == req.char_id; });
  Need(piece, KTResult::BadCharPieceMetaId);
  // Has to come before Spend, or pieces would go on a character already owned.
  Require(!FindChar(call, req.char_id), KTResult::KTR_ALREADY_EXIST_CHAR);
  Spend(call, RwdType::CharPiece, piece->Id, piece->MixCount);
  res.sub_char_list.push_back(AddSubChar(call, req.char_id));
  if (const auto kind = SummonKindOf(call.tables.Character()[req.char_id]->Grade)) call.Raise(Progress{*kind});
  res.main_char = MainChar(call);
  res.item_change_list = call.TakeChanges();
}

// A character's first share pays its piece's share reward, once.
KEST_HANDLE(CharSubSnsRewardCollectReq) {
  const auto character = NeedChar(call, req.char_id);
  Require(!character->sns_reward, KTResult::BadParameter);
  const auto piece = call.tables.ItemPieceChar().Find([&](const auto& row) { return row->MixResult == req.char_id; });
  Need(piece, KTResult::BadCharPieceMetaId);
  Grant(call, RollFix(call, piece->SnsReward));
  // This flag makes a second request fail the check at the top.
  character->sns_reward = true;
  res.change_list = call.TakeChanges();
}

// An outfit of the daughter's present age, for her job or for any.
KEST_HANDLE(AvatarUpdateReq) {
  const auto avatar = Need(call.tables.Avatar()[req.avatar_id], KTResult::BadParameter);
  // The match is exact: an outfit for a younger age is refused too.
  Require(avatar->ReqAge == static_cast<int>(Age(call)), KTResult::BadParameter);
  const auto main = MainChar(call);
  const auto jobType = call.tables.Character()[main->char_id]->JobType;
  // A row with the zero JobType fits any job.
  Require(avatar->ReqJobType == JobType{} || static_cast<int>(avatar->ReqJobType) == jobType, KTResult::BadParameter);
  WearAvatar(call, req.avatar_id);
  res.main_char_info = main;
}

}  // namespace kest::server
