#pragma once

#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "protocol/core/enums.h"
#include "tables/fwd.h"

namespace kest {

class Skeleton;
class Text;

// The step of KeUICharMainSelect that picks the daughter's job.
class KeUISCharJob : public Component {
  KEST_COMPONENT;

 public:
  // The daughter with that job, at her first, second or third age.
  static Ref<KeTableCharShowData> FindCharShowByJob(JobType job, int index);

  // Lets the player confirm again.
  void Unlock() { m_bBtnLock = false; }

 private:
  void OnEnable() override;
  void SetJobType(JobType job);
  Routine PlayJobChange(Handle<Skeleton> spineAniSD, JobType job);
  void LoadJobSpines();
  void OnToggleChange(int iJobType);
  void OnBtnConfirm();
  void LogInAgain();
  void Register();

  Handle<Text> m_stJobDesc;
  Handle<Skeleton> spineAniSDSwordMan;
  Handle<Skeleton> spineAniSDArcher;
  Handle<Skeleton> spineAniSDMagician;
  List<Handle<Node>> SwordManSpinesPos;
  List<Handle<Node>> ArcherSpinesPos;
  List<Handle<Node>> MagicianSpinesPos;
  JobType m_EJobType = JobType::JT_SWORDMAN;
  bool m_bBtnLock = false;
};

}  // namespace kest
