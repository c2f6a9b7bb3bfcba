/*
 * Shows a VIP level's name and stars, between two optional texts that hold the rest of a message.
 * Start follows the user's level when isSubscribeCurrentLevel is set; otherwise the owner calls
 * SetLevel. SetText leaves the name alone, so the two can be called in either order.
 */
#include "ui/widgets/vip_name.h"

#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr int kFirstStarLevel = 9;

}  // namespace

KEST_REGISTER(KeUIVipName, Component) {
  KEST_FIELDS(txName, isSubscribeCurrentLevel);
  KEST_OPTIONAL_FIELDS(trStar, txPreMsg, txPostMsg);
}

void KeUIVipName::Start() {
  const auto user = isSubscribeCurrentLevel ? KeDataManager::Instance().User : nullptr;
  if (user) user->VipLv.Subscribe(this, [this](int level) { SetLevel(level); });
}

void KeUIVipName::SetLevel(int level) {
  const auto row = KeTableManager::Instance().Vip()[level];
  if (!row) return;
  txName->SetText(GetString(row->Name));
  // The first star shows from level 9 and each further one a level later: level 10 shows two and
  // hides the rest.
  for (int i = 0; i < trStar.Count(); ++i) trStar[i]->SetActive(level >= kFirstStarLevel + i);
}

void KeUIVipName::SetText(std::string_view message) {
  const std::size_t mark = message.find(CONST_VIP_NAME);
  // "Reach {VipName} now" splits into "Reach " and " now". Without the placeholder the front text
  // is emptied, so that no earlier message lingers there.
  SetPrevText(mark == message.npos ? "" : message.substr(0, mark));
  SetPostText(mark == message.npos ? message : message.substr(mark + CONST_VIP_NAME.size()));
}

void KeUIVipName::SetPrevText(std::string_view text) {
  if (txPreMsg) txPreMsg->SetText(text);
}

void KeUIVipName::SetPostText(std::string_view text) {
  if (txPostMsg) txPostMsg->SetText(text);
}

}  // namespace kest
