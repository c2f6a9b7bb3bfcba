#pragma once

#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "data/user_data.h"

namespace kest {

// What an answer that may have ended a job changed: whether the job went greatly, the work level before and after,
// and the job's record now.
struct KeAlbaCollected {
  bool isGreat = false;
  int oldLv = 0;
  int newLv = 0;
  Ref<AlbaProto> record;
};

// The first steps that every such answer shares: the pedlar it may bring, and the jobs at `location` brought up to
// date.
template <class Response>
KeAlbaCollected ApplyJobAnswer(const Response& res, int location) {
  KeDataManager& data = KeDataManager::Instance();
  if (res.shop_vendor) data.AddShopVendor(res.shop_vendor);
  const auto before = data.AlbaData->GetAlbaDataByLocation(location);
  KeAlbaCollected collected{.isGreat = before && before->is_great, .oldLv = data.User->AlbaLv.Value()};
  data.AlbaData->Update(res.alba_change_list);
  collected.newLv = data.User->AlbaLv.Value();
  collected.record = data.AlbaData->GetAlbaDataByLocation(location);
  return collected;
}

}  // namespace kest
