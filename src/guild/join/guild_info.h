#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class KeUISGuildJoinItem;
class LayoutGroupEffect;

// Another guild, its members and the button to apply to it.
class KeUIGuildInfo : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISGuildJoinItem;
  friend class KeUISGuildMemberItem;
  static LookupKey<KeUIGuildInfo> PartKey() { return {}; }

 public:
  void Init(Ref<GuildProto> data);
  void RefreshUI();
  void OnBtnGuildApply();

 private:
  void SetGuildInfo();
  void SetMemberScView();
  Task<> GuildMemberListAsync();
  Task<> GuildApplyAsync();

  Handle<KeUIScView> m_ScvMember;
  Handle<LayoutGroupEffect> scvMemberEffect;
  Handle<KeUISGuildJoinItem> m_GuildJoin;
  List<Ref<GuildMemberProto>> m_ListGuildMember;
  Ref<GuildProto> m_GuildProto;
};

}  // namespace kest
