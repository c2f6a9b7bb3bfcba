#pragma once

#include "engine/async/disposable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class KeLandWarSpotData;
class Text;

// One land on the land-war map, named by its index: who holds it, who attacks it and for how long, and which lands
// lead to it. A tap opens the land's popup.
class KeUISLandWarSpot : public Component {
  KEST_COMPONENT;

 public:
  // Without data the marker hides.
  void Init(Ref<KeLandWarSpotData> spot);
  void SetChildSpot(Handle<KeUISLandWarSpot> spot);
  void UpdateState();
  // A guild begins on the rim and goes on from the lands that it holds.
  bool IsNextTarget() const;
  // In focus mode only the lands to attack and the guild's own stay drawn. Gives IsNextTarget() then, else false.
  bool UpdateFocusView(bool isFocusMode);
  void OnBtnSelf();

  int Grade() const { return grade; }

 protected:
  void OnEnable() override;

 private:
  bool IsUnderAttack() const;

  Handle<KeUISLandWarSpot> uiNextSpot;
  List<Handle<KeUISLandWarSpot>> uiPrevSpots;
  Handle<Node> goInFight;
  Handle<Node> goAttackMine;
  Handle<Node> goAttackOthers;
  Handle<Node> goAttackEmpty;
  Handle<Node> goOccupyMine;
  Handle<Node> goOccupyOthers;
  Handle<Node> goOccupyEmpty;
  Handle<Node> goSpotImage;
  Handle<Node> goTimer;
  Handle<Text> txtAttackMine;
  Handle<Text> txtAttackOthers;
  Handle<Text> txtOccupyMine;
  Handle<Text> txtOccupyOthers;
  Handle<Text> txtTimer;
  int grade = 0;
  Ref<KeLandWarSpotData> data;
  CompositeDisposable bindings;
  Disposable countdown;
};

}  // namespace kest
