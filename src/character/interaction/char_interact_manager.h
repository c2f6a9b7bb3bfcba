#pragma once

#include <functional>
#include <string>
#include <utility>

#include "core/singleton_manager.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"

namespace kest {

class Node;
class Skeleton;

// Brings the home character to life: idle talk, and a greeting for a tap. Its lines are the Interaction table's, and
// it speaks only while the lobby is the current window.
class KeCharInteractManager : public KeSingletonManager<KeCharInteractManager> {
 public:
  // Every so many taps get the impatient answer.
  static constexpr int TOUCH_ANGRY = 3;

  void SetSpineAni(Handle<Skeleton> spineAni, Ref<KeTableCharacterData> tableChar);
  // No figure answers a tap or talks until the next SetSpineAni: one in an outfit that has no lines.
  void ReleaseSpineAni();
  // Where the lines' bubble shows: the lobby hands its stage over as it draws its figure.
  void SetTalkHolder(Handle<Node> holder) { m_talkHolder = std::move(holder); }
  // Starts the idle sequence over, after a pause.
  void PlayInteraction();
  void StopInteraction();
  void OnTouch();
  // A window that takes the taps on every figure while it is open, in place of the greeting. It answers whether it
  // took the tap; it is asked until another takes its place.
  void SetTouchTaker(std::function<bool()> taker) { touchTaker = std::move(taker); }
  bool TakeTouch() const { return touchTaker && touchTaker(); }
  void StartTalk(int iTalkID, float fDuration);

  bool BelongToScene() const override { return true; }

 private:
  using Rows = List<Ref<KeTableInteractionData>>;

  std::function<bool()> touchTaker;

  void SetInteractData();
  Routine CoStartWait();
  Routine CoPlayWait(Ref<KeTableInteractionData> waitData);
  Routine CoPlayTouch(Ref<KeTableInteractionData> touchData);
  // False when the figure has no such animation.
  bool PlayOnce(const std::string& animation) const;

  Handle<Skeleton> m_spineAni;
  Ref<KeTableCharacterData> m_TableChar;
  Handle<Node> m_talkHolder;
  Handle<Node> m_goTooltip;
  Rows m_listWait;
  Rows m_listTouch;
  Rows m_listTouchAngry;
  int m_iTouchCount = 0;
};

}  // namespace kest
