#pragma once

#include <string>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class KeUISRankItem;
class LayoutGroupEffect;

// The players by their party's battle point, for all jobs or one (KeDefine::UI_RANK_MAIN), with the player's own row.
class KeUIRankMain : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnSetupView() override;
  // The tabs pass the JobRankingType names that they carry.
  void OnBtnTab(JobRankingType type);
  void OnBtnClose() { Close(); }
  Task<> RankListAsync(JobRankingType rankType);
  void SetTab();
  void SetMyRank();
  void SetUserRank();
  void OnUpdateItem(int index, Handle<Node> cell);

  Handle<Node> m_goTabAll;
  Handle<Node> m_goSwordMan;
  Handle<Node> m_goArcher;
  Handle<Node> m_goMagician;
  Handle<KeUIScView> scv;
  Handle<LayoutGroupEffect> layoutEffect;
  Handle<KeUISRankItem> myInfo;
  JobRankingType m_eRankType{};
  List<Ref<JobRankingProto>> m_ListRank;
  int m_iMyRank = 0;
  std::string m_strMyGuildName;
};

}  // namespace kest
