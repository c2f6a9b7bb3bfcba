#pragma once

#include <map>
#include <optional>
#include <string>

#include "assets/asset.h"
#include "battle/battle_record.h"
#include "battle/field/char_anim.h"

namespace kest {

class Canvas;

// The figure of one character in one slot. It decides nothing: the states tell it what to do.
class KeBattleActor : public KeAssetActor {
  KEST_COMPONENT;

 public:
  void InitAsset(EAssetType type) override;
  // Alive and idle, in the slot of that index, below whose HUD it already hangs.
  // The depth counts from the back of the field: those further forward are drawn over it.
  void InitActor(int iCharId, int iAvatarId, int iJobId, EBattleTeam eTeam, int depth);
  // Opaque and idle in its place, without the animations that buffs gave it.
  void ResetActor();

  int CharId() const { return m_iCharId; }
  int AvatarId() const { return m_iAvatarId; }
  int Job() const { return m_iJobId; }
  EBattleTeam Team() const { return m_eTeam; }
  bool IsEnemy() const { return m_eTeam == EBattleTeam::Enemy; }
  bool isDead() const { return bDead; }
  int GetAttr() const;
  const Ref<KeTableCharShowData>& CharShow() const { return m_TableShow; }
  // Her daughter by her name, as written; anyone else's main character by the job, the rest by the table's name.
  std::string CharName() const;
  void CallBy(std::string name) { calledBy = std::move(name); }
  // From its origin to the top of its head or hat.
  float Height() const { return height; }
  Handle<Skeleton> SkelAni() const { return m_skelAni; }

  // Plays `stAni` if the figure has it, else the animation of the kind.
  void SetActAnimation(EBattleActorSDAni eAniNew, std::string_view stAni, bool bLoop, bool bAddIdle);
  // Stretched to last `fAniTime` unless that is 0.
  void PlayAnimation(std::string_view stAni, float fAniTime, bool bLoop, bool bAddIdle);
  std::string GetSDAnimation(EBattleActorSDAni eAni) const;
  // Another animation for a kind, until it is removed under the same name.
  void SetExAnimation(EBattleActorSDAni eAni, std::string_view stAni);
  void RemoveExAnimation(EBattleActorSDAni eAni, std::string_view stAni);
  void ClearAnimation();

  void SetAppear();
  void SetDead(std::string_view stDeadAni, float fAniTime);
  void SetVisibility(bool bVisible);
  bool GetVisiblity() const;
  void SetAlpha(float fFrom, float fTo, float fTime);

  // In the world. A move replaces the one that is running, and ends in the idle animation.
  Vec2 Position() const { return GetNode()->WorldPosition(); }
  // Towards the other side.
  Vec2 Ahead(float distance) const { return Position() + Vec2{IsEnemy() ? -distance : distance, 0}; }
  void SetMoveTo(Vec2 vMovePos);
  void SetMoveToPlace() { SetMoveTo(GetNode()->Parent()->WorldPosition()); }
  void SetMoveAndreturn(Vec2 vMovePos) { StartRoutine(MoveAndreturn(vMovePos)); }

  // Its bars follow, just above it, unless `ignoreInfo`.
  void SetSortOrder(int order, bool ignoreInfo);
  void ReSetSortOrder() { SetSortOrder(m_iDefaultSort, false); }
  int DefaultSort() const { return m_iDefaultSort; }
  int CurrentSort() const { return m_iCurrentSort; }

  // Where effects on its body and at its feet go.
  Handle<Node> m_trSkelFxRoot;
  Handle<Node> m_trSkelShadowRoot;

 protected:
  void Update() override;

 private:
  struct Move {
    Vec2 from;
    Vec2 to;
    float time = 0;
  };
  struct Fade {
    float from;
    float to;
    float duration;
    float time = 0;
  };

  JobType GetJobType() const;
  void PlayIdle() { SetActAnimation(EBattleActorSDAni::IdleBattle, "", true, false); }
  Routine MoveAndreturn(Vec2 vMovePos);
  void UpdatePosition();
  void UpdateAlpha();
  void MoveEnd();

  Handle<Skeleton> m_skelAni;
  // Sorts the figure together with the effects that hang on it.
  Handle<Canvas> m_Renderer;
  Handle<Node> m_trActorInfo;
  Ref<KeTableCharacterData> m_TableChar;
  Ref<KeTableCharShowData> m_TableShow;
  int m_iCharId = 0;
  int m_iAvatarId = 0;
  int m_iJobId = 0;
  EBattleTeam m_eTeam = EBattleTeam::Ally;
  std::string calledBy;
  bool bDead = false;
  float height = 0;
  int m_iDefaultSort = 0;
  int m_iCurrentSort = 0;
  std::optional<Move> move;
  std::optional<Fade> fade;
  std::map<EBattleActorSDAni, std::string> m_dicExSDAni;
};

}  // namespace kest
