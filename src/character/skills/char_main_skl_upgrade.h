#pragma once

#include "character/skills/skill_upgrade.h"

namespace kest {

// One of the daughter's skills; its levels ask for her level, her passive level and her job's grade.
class KeUICharMainSklUpgrade : public KeUISklUpgradeBase {
  KEST_COMPONENT;

 public:
  // The first job of the job's line.
  static int GetBaseJob(int job);

 private:
  int MaxLevel() const override;
  SkillLevelStep StepAt(int level) const override;
  void MakeCell(Handle<Node> root, Ref<KeTableSklActData> skill, int level, bool isNext) override;
  bool ShowRequirements(int level, bool isTop) override;
  Task<SkillUpgradeOutcome> SendUpgrade(int skillId, int matId, int count, int oldLevel) override;

  Handle<Node> m_goReqMainCharLv;
  Handle<Node> m_goReqMasterSklLv;
  Handle<Node> m_goReqJob;
};

}  // namespace kest
