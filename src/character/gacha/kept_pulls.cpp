/*
 * Repeats gacha requests that were kept and shows what their answers list as gained. ShowKeptPulls
 * walks the kept requests, picks the request type by name and starts ShowKeptPull without waiting
 * for it. That coroutine sends the request again through KTApiServer and, on success, hands the
 * answer's change lists to ShowGains, which opens the reward popup. The changesets made here are
 * not applied; they turn changes into reward entries or messages.
 */
#include "character/gacha/kept_pulls.h"

#include <initializer_list>
#include <type_traits>

#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/shop_event/gacha.h"
#include "tables/client/text.h"
#include "ui/window/ui_manager.h"
#include "ui/window/window.h"
#include "ui/window/window_context.h"

namespace kest {
namespace {

constexpr int kTextKeptPull = 9540022;

using Changes = List<Ref<ItemChangeBaseProto>>;

// As the pull's results list them: each gain on its own, the price left out.
void ShowGains(const KeUIWindowContext& context, std::initializer_list<const Changes*> lists) {
  const auto all = KeUserDataChangeset::New();
  List<Ref<RwdItemProto>> gains;
  for (const Changes* list : lists) {
    all->Add(*list);
    for (const auto& gain : KeUserDataChangeset::New(*list)->GenerateRwdItemsForceExpand()) gains.push_back(gain);
  }
  if (gains.empty()) return;
  // Without a valid context there is no source window to open the popup on, so the merged changes
  // are told as messages instead.
  if (!context.IsValid()) return static_cast<void>(all->DrawPlusDeltaMessages());
  const auto popup =
      KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST, context.SourceWindow());
  if (popup) popup->Init(gains)->SetTitle(GetString(kTextKeptPull));
}

template <class Request>
Task<> ShowKeptPull(Handle<KeUIWindow> lobby, KTKeptRequest kept) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Repeat<Request>(lobby, std::move(kept));
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Chosen at compile time because the answer types carry different lists: a plain if would not
  // compile for an answer without mileage_item_change_list, for example.
  if constexpr (std::is_same_v<Request, GachaEventPickReq>) {
    ShowGains(context, {&res->item_change_list, &res->multi_bonus_item_change_list, &res->mileage_item_change_list});
  } else if constexpr (std::is_same_v<Request, GachaOncePickReq>) {
    ShowGains(context, {&res->item_change_list, &res->bonus_item_change_list});
  } else if constexpr (std::is_same_v<Request, GachaAdPickReq>) {
    ShowGains(context, {&res->item_change_list});
  } else {
    ShowGains(context, {&res->item_change_list, &res->multi_bonus_item_change_list});
  }
}

}  // namespace

// All are asked for at once, so that the lobby shown again meanwhile finds each on its way and asks for none twice.
void ShowKeptPulls(Handle<KeUIWindow> lobby) {
  for (KTKeptRequest& kept : KTApiServer::Instance().KeptRequests()) {
    // A reference into kept, which the branch taken moves away, so the name must not be read after
    // that call.
    const std::string& name = kept.name;
    if (name == GachaRegularPickReq::kName) {
      ShowKeptPull<GachaRegularPickReq>(lobby, std::move(kept));
    } else if (name == GachaEventPickReq::kName) {
      ShowKeptPull<GachaEventPickReq>(lobby, std::move(kept));
    } else if (name == GachaOncePickReq::kName) {
      ShowKeptPull<GachaOncePickReq>(lobby, std::move(kept));
    } else if (name == GachaEquipPickReq::kName) {
      ShowKeptPull<GachaEquipPickReq>(lobby, std::move(kept));
    } else if (name == GachaAdPickReq::kName) {
      ShowKeptPull<GachaAdPickReq>(lobby, std::move(kept));
    }
  }
}

}  // namespace kest
