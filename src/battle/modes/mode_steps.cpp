#include "battle/modes/mode_steps.h"

#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "tables/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/rules.h"

namespace kest {
namespace {

constexpr int kTextSkipNeedsVip = 2000270;

}  // namespace

bool CheckSkipAllowed(EVIPType type) {
  const int needed = KeUIUtils::ReqVipUserBuffCheckLv(type);
  if (KeDataManager::Instance().User->VipLv.Value() >= needed) return true;
  KeUIUtils::DrawLineMsg_VipName(GetString(kTextSkipNeedsVip), needed);
  return false;
}

void SettleLevels(const List<Ref<LevelChangeBaseProto>>& levelChanges, Ref<KeUserDataChangeset> levelGifts,
                  const List<Ref<ItemChangeBaseProto>>& ageGifts) {
  KeUserDataChangeset::New(ageGifts)->Apply();
  // TODO(KeUILevelUp): when the changes reach a new level, the notice in place of this.
  KeDataManager::Instance().UpdateLv(levelChanges);
}

}  // namespace kest
