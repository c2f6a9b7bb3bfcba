#pragma once

#include "character/skills/skill_upgrade.h"
#include "data/fwd.h"

namespace kest {

// A sub-character's skill; its levels ask for awakenings.
class KeUICharSubSklUpgrade : public KeUISklUpgradeBase {
  KEST_COMPONENT;

 public:
  // From the skill page, at opening: the companion whose skill it is.
  void SetCharacter(Ref<KeCharData> shown) { character = std::move(shown); }

 private:
  void OnStart() override;
  int MaxLevel() const override;
  SkillLevelStep StepAt(int level) const override;
  void MakeCell(Handle<Node> root, Ref<KeTableSklActData> skill, int level, bool isNext) override;
  bool ShowRequirements(int level, bool isTop) override;
  Task<SkillUpgradeOutcome> SendUpgrade(int skillId, int matId, int count, int oldLevel) override;

  Handle<Node> m_goReqAwakenLv;
  Ref<KeCharData> character;
};

}  // namespace kest
