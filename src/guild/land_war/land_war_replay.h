#pragma once

#include <cstdint>

#include "assets/asset.h"
#include "data/guild/land_war_data.h"
#include "engine/base/list.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Text;

// One battle of a war: who attacked whom, and whose side won.
class KeUILandWarReplayCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWar_Replay_Cell";

  void Init(int number, Ref<LandWarBattleRecordProto> info);
  void OnBtnPlayBattle() { PlayBattle(); }
  void PlayBattle();

 private:
  Handle<Text> m_txNum;
  Handle<Text> m_txAttackName;
  Handle<Text> m_txTargetName;
  Handle<Node> m_goAttackWin;
  Handle<Node> m_goTargetWin;
  Ref<LandWarBattleRecordProto> m_Info;
};

// The single battles of one war, any of which plays again in the land-war battle.
class KeUILandWarReplay : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWar_Replay";

  void InitGuildInfo(ConvertLandWarRecord entry);
  void UpdateRecordInfo(const List<Ref<LandWarBattleRecordProto>>& list);
  void InitData(const List<Ref<LandWarBattleRecordProto>>& list) { UpdateRecordInfo(list); }
  void LandWarReplay(std::int64_t battleRecordIdx) { LandWarReplayAsync(battleRecordIdx); }

 private:
  void OnStart() override;
  Task<> LandWarReplayAsync(std::int64_t battleRecordIdx);

  Handle<Node> m_trRecordRoot;
  Handle<Node> trEmpty;
  Handle<Text> m_txAttackName;
  Handle<Text> m_txTargetName;
  ConvertLandWarRecord m_RecordData;
};

}  // namespace kest
