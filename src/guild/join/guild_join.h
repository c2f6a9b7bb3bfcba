#pragma once

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

class InputField;
class KeUIScView;
class LayoutGroupEffect;

// The guild tab of a player without a guild: recommended guilds, search, her application, the ranking and creation.
class KeUISGuildJoin : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init();
  // The hall's refresh: her application is asked for again while it shows.
  void SetGuildJoin();
  void SetSearchGuildList(const List<Ref<GuildProto>>& list);
  void SetRecommendGuildList(const List<Ref<GuildProto>>& list);
  void SetApplyGuild(Ref<GuildProto> guild);
  bool ProcessSelfBackNavigation();

  void OnBtnCreate();
  void OnBtnGuildSearch();
  void OnBtnApply();
  void OnBtnRank();
  void OnBtnClose();

 private:
  void ShowMain();
  void ShowPanel(Handle<Node> header);
  void FillGuildList();
  Task<> GuildRecommendAsync();
  Task<> GuildSearchAsync(GuildSearchReq request);
  Task<> GuildApplyInfoAsync();
  Task<> GuildRankingAsync();

  Handle<Node> m_goMain;
  Handle<KeUIScView> m_ScvMember;
  Handle<LayoutGroupEffect> scvMemberEffect;
  Handle<KeUIScView> m_ScvRecommendGuild;
  Handle<LayoutGroupEffect> scvRecommendGuildEffect;
  Handle<Node> goSearch;
  Handle<Node> goJoin;
  Handle<Node> goRank;
  Handle<Node> goDesc;
  Handle<KeUIScView> scvRank;
  Handle<LayoutGroupEffect> scvRankEffect;
  Handle<InputField> m_ISearchField;
  List<Ref<GuildProto>> m_ListGuild;
  List<Ref<GuildProto>> m_ListRecommendGuild;
  List<Ref<GuildRankingProto>> guildRanks;
  bool m_bSearch = false;
};

}  // namespace kest
