#pragma once

#include <cstdint>

#include "battle/battle_record.h"
#include "engine/scene/component.h"

namespace kest {

class Image;
class KeBattleActor;
class KeUISBuffIcon;
class Slider;
class Text;

// One slot of the field: where its fighter stands, and the panel with the bars and buffs. It holds the numbers of the
// playback, and its bars glide towards them.
class KeUISBattleActorInfo : public Component {
  KEST_COMPONENT;

 public:
  void InitInfo(Handle<KeBattleActor> actor, std::int64_t iMaxHP, std::int64_t iMaxMP, std::int64_t iPlayHP,
                KTActorType actorType);
  void Clear() { InitInfo(nullptr, 0, 0, 0, KTActorType::ActorAll); }
  void SetVisibility(bool bActive) { SetActive(bActive); }
  bool isVisibility() const { return IsActive(); }
  void SetHide(float fDalayTime);

  Handle<KeBattleActor> BattleActor() const { return m_BattleActor; }
  KTActorType ActorType() const { return m_ActorType; }
  Handle<Node> ActorRoot() const { return m_trActorRoot; }
  Handle<Node> FxRoot() const { return m_trFxRoot; }
  // It follows the fighter.
  Handle<Node> InfoRoot() const { return m_trInfoRoot; }

  // Never below 1: only SetDead takes it to 0.
  void SetHP(float fHP);
  void AddHP(float fHP) { SetHP(m_fTargetHP + fHP); }
  void SetDead(float fHideTime);
  float GetHP() const { return m_fTargetHP; }
  std::int64_t GetMaxHP() const { return maxHP; }
  void SetMP(std::int64_t iMP);
  void AddMP(std::int64_t iMP);
  std::int64_t GetMP() const { return targetMP; }

  // The damage that this fighter has dealt.
  void AddDamageRecord(std::int64_t iDamage);
  void ClearDamageRecord() { m_iDamageRecord = 0; }
  std::int64_t GetDamageRecord() const { return m_iDamageRecord; }
  // The amounts of a hit on this fighter. Its damage goes on the record of `attacker`, if there is one.
  void ApplyHit(const BattleTargetProto& hit, Handle<KeUISBattleActorInfo> attacker);

  // A buff that is passive, unknown or already there is ignored.
  void AddBuff(int iBuffId);
  void RemoveBuff(int iBuffId);
  void RemoveAllBuff();
  void RemoveAllFx();
  // The highest ShowOrder first.
  const List<Handle<KeUISBuffIcon>>& BuffList() const { return m_BuffList; }

 protected:
  void Update() override;

 private:
  Handle<KeUISBuffIcon> FindBuff(int iBuffId) const;
  void ActivateBuffs();
  void ShowHP();

  Handle<Node> m_trActorRoot;
  Handle<Node> m_trFxRoot;
  Handle<Node> m_trInfoRoot;
  Handle<Node> m_trPanel;
  Handle<Node> m_trBuffRoot;
  Handle<Slider> m_sliderHP;
  Handle<Slider> m_sliderMP;
  Handle<Text> m_txHP;
  Handle<Image> m_imgAttr;

  Handle<KeBattleActor> m_BattleActor;
  KTActorType m_ActorType = KTActorType::ActorAll;
  float m_fTargetHP = 0;
  std::int64_t maxHP = 0;
  std::int64_t targetMP = 0;
  std::int64_t maxMP = 0;
  std::int64_t m_iDamageRecord = 0;
  List<Handle<KeUISBuffIcon>> m_BuffList;
  Disposable pendingHide;
};

// Moves a bar a frame's worth of the way to `target`. False when it is there already.
bool GlideBar(Slider& bar, float target);

}  // namespace kest
