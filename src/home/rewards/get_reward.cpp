/*
 * Fills the reward popup with item icons and with separate cells for VIP experience and battle
 * points. ShowGains picks between the popup and line messages, and the Init overloads all end in
 * the one that takes a battle point. Icons pile up under m_trItemRoot from call to call until the
 * window unloads. Init and AddGuildGain return the popup itself, so further calls can be chained
 * to them.
 */
#include "home/rewards/get_reward.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "engine/layout/layout.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_counters.h"
#include "net/api_server.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Ends in the middle of a row, to show that there is more.
constexpr float kTallestList = 560;

}  // namespace

void CreateRewardIcons(const List<Ref<RwdItemProto>>& rewards, Handle<Node> root, EIconActiveOptions options) {
  for (const auto& reward : rewards) {
    if (!reward) continue;
    const Handle<Node> icon = KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count, root,
                                                        EItemIconOptions::StyleSubInfoRed);
    KeUIUtils::SetIconActiveOptions(icon, reward->rwd_type, options);
  }
}

KEST_REGISTER(KeUIGetReward, KeUIWindow) { KEST_FIELDS(m_trItemRoot, txtTitle); }

Handle<KeUIGetReward> KeUIGetReward::ShowGains(Ref<KeUserDataChangeset> changeset, const KeUIWindowContext& context,
                                               bool bRewardGrouping) {
  // Without a gain there is neither a popup nor a message, and callers get null.
  if (!changeset->HasPlusDelta) return nullptr;
  if (!context.IsValid()) {
    changeset->DrawPlusDeltaMessages(true);
    return nullptr;
  }
  const auto popup =
      KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST, context.SourceWindow());
  return popup ? popup->Init(changeset, bRewardGrouping) : nullptr;
}

Handle<KeUIGetReward> KeUIGetReward::Init(Ref<KeUserDataChangeset> changeset, bool bRewardGrouping) {
  changeset->DrawVipLevelMessage();
  // VIP experience has a cell of its own, added ahead of the icons that the changeset generates.
  if (const int vipExp = changeset->VipExpChanges.PlusDelta(); vipExp > 0) {
    KeUIUtils::CreateItemCell<KeUISIconVipExp>(m_trItemRoot, KeDefine::ITEM_ICON_VIPEXP)->SetCount(vipExp);
  }
  return Init(changeset->GenerateRwdItems(bRewardGrouping));
}

Handle<KeUIGetReward> KeUIGetReward::Init(const List<Ref<RwdItemProto>>& listReward,
                                          EIconActiveOptions iconActiveOptions) {
  return Init(listReward, 0, iconActiveOptions);
}

Handle<KeUIGetReward> KeUIGetReward::Init(const List<Ref<RwdItemProto>>& listReward, int battlePoint,
                                          EIconActiveOptions iconActiveOptions) {
  // Every Init comes through here and resets the title, so a caller with its own title must call
  // SetTitle afterwards.
  SetTitle(defaultTitle);
  CreateRewardIcons(listReward, m_trItemRoot, iconActiveOptions);
  if (battlePoint > 0) {
    KeUIUtils::CreateItemCell<KeUISIconBattlePoint>(m_trItemRoot, KeDefine::ITEM_ICON_BATTLEPOINT)
        ->SetCount(battlePoint);
  }
  return this;
}

Handle<KeUIGetReward> KeUIGetReward::InitPreviewReward(int iRwdFixID, int battlePoint) {
  const KeTableSet& tables = KeTableManager::Instance();
  const auto fix = tables.RewardFix()[iRwdFixID];
  List<Ref<RwdItemProto>> rewards;
  // An unknown id gives an empty list, so the popup then shows at most the battle point. Ids
  // without a RewardElement row are passed over.
  for (const int id : fix ? fix->Rwd : List<int>()) {
    if (const auto row = tables.RewardElement()[id])
      rewards.push_back(Share(RwdItemProto{row->Type, row->Par, row->ValMin}));
  }
  return Init(rewards, battlePoint, EIconActiveOptions::ShowName | EIconActiveOptions::ShowCount);
}

Handle<KeUIGetReward> KeUIGetReward::AddGuildGain(RwdTypeOverride type, std::int64_t count) {
  // A count of 0 or less adds no icon, but the popup is still returned, so callers need not test
  // the count.
  if (count > 0) KeUIUtils::CreateOverrideItemIcon(type, count, m_trItemRoot);
  return this;
}

void KeUIGetReward::SetTitle(std::string_view title) { txtTitle->SetText(title); }

// Taken at creation, before SetTitle can overwrite the template's text, so that Init can restore
// it.
void KeUIGetReward::OnCreate() { defaultTitle = txtTitle->GetText(); }

// The popup grows with its rewards, up to a point.
void KeUIGetReward::OnSetupView() {
  // The parent takes the height of its content up to the limit: 300 stays 300, while 900 is cut to
  // 560 and the rest is reached by scrolling.
  m_trItemRoot->Parent()->SetSize({0, std::min(PreferredSize(*m_trItemRoot).y, kTallestList)});
  m_trItemRoot->SetAnchoredPosition({});
}

// Init only ever adds icons, so this is where they leave the root and return to the asset manager.
void KeUIGetReward::OnUnload() { KeAssetManager::Instance().PutAssetChild(m_trItemRoot); }

}  // namespace kest
