// The hall's landscape, dragged sideways in three layers, and the members who stroll about it.
#pragma once

#include <string>

#include "engine/async/routine.h"
#include "engine/base/geometry.h"
#include "engine/base/list.h"
#include "engine/input/pointer.h"
#include "engine/scene/component.h"
#include "protocol/fwd.h"

namespace kest {

class KeTweenMove;
class Skeleton;

// Road, town and mountains move at full, half and a quarter of the drag, so the far ones seem farther.
class KeUIGuildBgScv : public Component, public DragHandler {
  KEST_COMPONENT;

 public:
  // Glides the building of that index to the middle; 0 or less glides back to the start.
  void MoveBuilding(int index);
  void ResetPosition();

  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  bool WantsDrag(Vec2 direction) const override;

 private:
  void Start() override;
  void Update() override;
  // One step of a layer towards its target, kept inside its bounds.
  Vec2 Glide(Vec2 current, Vec2 target, Vec2 size) const;

  Handle<Node> mapView;
  Handle<Node> m_rtTargetRoad;
  Handle<Node> m_rtTargetTown;
  Handle<Node> m_rtTargetMountain;
  List<Handle<Node>> m_trBuildings;
  Vec2 roadSize, townSize, mtSize, viewSize;
  Vec2 curPosRoad, curPosTown, curPosMountain;
  Vec2 targetPosRoad, targetPosTown, targetPosMountain;
  Vec2 dragBeginPos;
  Vec2 canvasSize{720, 1280};
  bool isTouching = false;
  bool measured = false;
};

// A guild member's small figure, idling, walking and cheering at random.
class KeUISGuildCharMotion : public Component {
  KEST_COMPONENT;

 public:
  enum class Motion { IDLE, MOVE, MOVE_BATTLE, WIN, ALBA_BUNDLE, ALBA_IN, ALBA_OUT, MAX };

  // A figure of her portrait in `area`, or none when her portrait has no figure.
  static Handle<KeUISGuildCharMotion> Spawn(const SimpleGuildMemberProto& member, Handle<Node> area);

  void Setup(Handle<Node> targetArea, int jobType, int charID, const std::string& strName,
             const std::string& strIntroduce);
  void ShowIntroduce(bool show);
  void StopMotion();
  void SetMotion();
  void MoveComplete();

 private:
  void OnEnable() override;
  void OnDisable() override { StopMotion(); }
  Routine MotionCycle();
  Vec2 RandomPoint() const;
  void UpdateDirection();
  void UpdateDirection(Vec2 target);
  void Face(float direction);

  Handle<Node> targetTrasform;
  Handle<Skeleton> skAnim;
  Handle<KeTweenMove> tweenMove;
  Vec2 curPosition;
  Vec2 targetPosition;
  float areaSizeX = 0;
  float areaSizeY = 0;
  int characterJobType = 0;
  Handle<Node> goNameTag;
  Handle<Node> goIntroduce;
  RoutineHandle motion;
};

}  // namespace kest
