#pragma once

#include <cstdint>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISIconUser;
class Text;

// What one entry of the guild's history says.
std::string DonateHistoryMessage(const GuildDonateGiftHistoryProto& entry);

// One donation or gift of the guild's history.
class KeUISGuildDonateHistory : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Handle<KeUIWindow> owner, Ref<GuildDonateGiftHistoryProto> donateInfo);

 private:
  Handle<Node> m_trIconChar;
  Handle<Text> m_txDateTime;
  Handle<Text> m_txName;
  Handle<Text> m_txMsg;
  std::int64_t m_iBattleDateTime = 0;
  Handle<KeUIWindow> m_Owner;
  Ref<GuildDonateGiftHistoryProto> m_DonateInfo;
  Handle<KeUISIconUser> m_uiCharIcon;
};

// The guild's donations and gifts, newest first.
class KeUIGuildMsg : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init();
  void UpdateHistoryList(List<Ref<GuildDonateGiftHistoryProto>> list);

 private:
  void OnSetupView() override;
  Task<> GuildDonateGiftHistoryAsync();

  Handle<Node> m_trMsgRoot;
  Handle<Node> trEmpty;
  Handle<Text> m_txFooterMsg;
  List<Ref<GuildDonateGiftHistoryProto>> donateHistoryInfo;
};

}  // namespace kest
