#include "protocol/shop_event/vip.h"
#include "server/handler.h"
#include "tables/catalogue/item_tables.h"

// VIP experience boxes.
namespace kest::server {

KEST_HANDLE(VipExpBoxOpenReq) {
  const auto box = Need(call.tables.ItemMat()[req.item_mat_id], KTResult::BadMaterialMetaId);
  Require(box->Type == ItemMatType::VIP_EXP_BOX && !box->Param.empty(), KTResult::BadMaterialMetaId);
  Require(req.count > 0, KTResult::BadCount);
  Charge(call, CostType::Material, req.count, box->Id);
  GrantVipExp(call, box->Param[0] * req.count);
  res.vip_lv = call.user.vip_lv;
  res.vip_exp = call.user.vip_exp;
  res.shop_vip_exp = call.account.shop_vip_exp_info;
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
