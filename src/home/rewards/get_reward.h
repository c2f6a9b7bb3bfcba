#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/fwd.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/utils/items.h"
#include "ui/window/window.h"

namespace kest {

class Text;
class KeUIWindowContext;

// Shows what a response gave, or previews a fixed list. Several templates carry it: see KeDefine::UI_GET_REWARD_LIST.
class KeUIGetReward : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // The usual end of a request: the popup above the window that asked or, if that has closed, line messages. Null
  // unless the popup opens.
  static Handle<KeUIGetReward> ShowGains(Ref<KeUserDataChangeset> changeset, const KeUIWindowContext& context,
                                         bool bRewardGrouping = true);

  // Each adds icons, and brings back the template's title. With grouping, only equipment that is new is listed.
  Handle<KeUIGetReward> Init(Ref<KeUserDataChangeset> changeset, bool bRewardGrouping);
  Handle<KeUIGetReward> Init(const List<Ref<RwdItemProto>>& listReward,
                             EIconActiveOptions iconActiveOptions = EIconActiveOptions::None);
  Handle<KeUIGetReward> Init(const List<Ref<RwdItemProto>>& listReward, int battlePoint,
                             EIconActiveOptions iconActiveOptions);
  Handle<KeUIGetReward> InitPreviewReward(int iRwdFixID, int battlePoint = 0);
  // A gain of her guild's, which no reward type names, beside the others.
  Handle<KeUIGetReward> AddGuildGain(RwdTypeOverride type, std::int64_t count);
  void SetTitle(std::string_view title);

 private:
  void OnCreate() override;
  void OnSetupView() override;
  void OnUnload() override;

  // The content of a scroll rectangle.
  Handle<Node> m_trItemRoot;
  Handle<Text> txtTitle;
  std::string defaultTitle;
};

// Adds an icon for each reward that has one.
void CreateRewardIcons(const List<Ref<RwdItemProto>>& rewards, Handle<Node> root,
                       EIconActiveOptions options = EIconActiveOptions::None);

}  // namespace kest
