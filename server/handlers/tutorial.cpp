/*
 * Moves the account through the tutorial groups and pays 100 free diamonds for each one completed.
 */
#include "protocol/core/tutorial.h"

#include "server/handler.h"
#include "tables/catalogue/unlock_rows.h"

namespace kest::server {
namespace {

constexpr int kDiamondsPerGroup = 100;

}  // namespace

KEST_HANDLE(TutorialListReq) { res.tutorial_list = {Share(TutorialProto{call.account.tutorial_group_id})}; }

KEST_HANDLE(TutorialCompleteReq) {
  const auto group = Need(call.tables.TutoGrp()[req.meta_id]);
  // ReqVal must equal the group stored last, so groups follow one another as the table links them
  // and none is skipped.
  Require(group->ReqVal == call.account.tutorial_group_id, KTResult::BadStep);
  call.account.tutorial_group_id = group->Id;
  Grant(call, RwdType::DiaFree, 0, kDiamondsPerGroup);
  res.tutorial = Share(TutorialProto{group->Id});
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
