#include "protocol/shop_event/vip.h"
#include "protocol/core/home.h"
#include "server/handler.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_tables.h"

// VIP experience boxes and the VIP fund.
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

// A VIP parcel a few times a day, each dearer than the last; the day turns at midnight of the base time zone.
KEST_HANDLE(ShopVipExpBuyReq) {
  const auto row = call.tables.ShopVipExp().Find([&](const auto& each) { return each->VipLv == call.user.vip_lv; });
  Require(row != nullptr && !row->ReqDia.empty(), KTResult::BadVipPermit);
  ShopVipExpProto& bought = *call.account.shop_vip_exp_info;
  const int today = call.IsToday(bought.last_buy_time) ? bought.buy_cnt : 0;
  Require(today < row->BuyMax, KTResult::BadCount);
  Charge(call, CostType::DiaFreeFirst, row->ReqDia[std::min<int>(today, row->ReqDia.Count() - 1)]);
  Grant(call, RollElement(call, row->RwdElement));
  bought = {.buy_cnt = today + 1, .last_buy_time = call.now};
  res.shop_vip_exp_info = call.account.shop_vip_exp_info;
  res.change_list = call.TakeChanges();
}

// Bought once with paid diamonds; then each step pays at its level, in order.
KEST_HANDLE(ShopVipFundBuyReq) {
  ShopVipFundProto& fund = *call.account.shop_vip_fund_info;
  Require(!fund.is_buy, KTResult::BadVipPermit);
  Charge(call, CostType::DiaPaidOnly, call.constants.ShopVipFundBuyDiaPaidCost);
  fund.is_buy = true;
  res.shop_vip_fund_info = call.account.shop_vip_fund_info;
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(ShopVipFundRewardReq) {
  ShopVipFundProto& fund = *call.account.shop_vip_fund_info;
  const auto step = Need(call.tables.Fund()[req.meta_id], KTResult::BadMetaId);
  Require(fund.is_buy, KTResult::BadVipPermit);
  Require(call.user.lv >= step->Id, KTResult::BadLevel);
  int previous = 0;
  for (const auto& row : call.tables.Fund()) {
    if (row->Id < step->Id) previous = row->Id;
  }
  Require(fund.rewarded_meta_id == previous, KTResult::BadStep);
  Grant(call, RollElement(call, step->RwdElement));
  fund.rewarded_meta_id = step->Id;
  res.shop_vip_fund_info = call.account.shop_vip_fund_info;
  res.change_list = call.TakeChanges();
}

// A bought fund with a step that her level has reached and she has not taken.
KEST_AFTER(HomeInfoReq) {
  const ShopVipFundProto& fund = *call.account.shop_vip_fund_info;
  if (!fund.is_buy) return;
  for (const auto& row : call.tables.Fund()) {
    if (row->Id > fund.rewarded_meta_id && row->Id <= call.user.lv) res.new_mark_info->is_shop_vip_fund = true;
  }
}

}  // namespace kest::server
