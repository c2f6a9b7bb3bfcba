#pragma once

#include "data/fwd.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "items/tooltips/tooltip_base.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class ButtonEx;
class Image;
class ScrollRect;
class Text;

// The cost and gain of one node of the stat tree, beside the node.
class KeUISStatTreeUpgrade : public KeUITooltipBase {
  KEST_COMPONENT;

 public:
  Handle<KeUISStatTreeUpgrade> SetTarget(Handle<Node> target);
  // Null for a node the table does not know.
  Handle<KeUISStatTreeUpgrade> SetData(int id, int currentLv, bool prevSlotAllComplete, int remainLeaf,
                                       int remainPoint);
  void ShowUI() { Show(); }

  Handle<Node> m_goNext;
  Handle<Node> m_goNeeds;
  Handle<Node> m_goUpgrade;
  Handle<Text> m_txtName;
  Handle<Text> m_txtLevel;
  Handle<Text> m_txtCurrentDesc;
  Handle<Text> m_txtNextDesc;
  Handle<Text> m_txtNeedGold;
  Handle<Text> m_txtNeedPoint;
  Handle<Text> m_txtNeedLeaf;
  Color m_clrActive;
  Color m_clrInactive;
  Color m_clrEnough;
  Color m_clrLack;
};

// Spends the stat-tree points of a character, with gold and leaves, on the nodes of its tree; a reset gives back
// what they took.
class KeUICharStatTree : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr float SCALE_FACTOR = 0.01f;
  static constexpr float SCALE_MAX = 1.3f;
  static constexpr float SCALE_MIN = 0.8f;

  Handle<KeUICharStatTree> Init(Ref<KeCharData> charData);

  void OnBtnStatTreeUpgrade();
  void OnScrollViewValueChanged(Vec2 position);
  void OnClickShorcutTree();
  void OnClickShorcutLeaf();
  void OnClickReset();
  void OnBtnResetReq();

  int GetUserStatLv(int id) const;
  bool PrevSlotAllComplete(const KeTableStatTreeData& row) const;
  int ClacRemainStatTreePoint() const;

  Handle<Node> m_trSlots;
  Handle<Node> m_rtContent;
  Handle<Image> m_ImgCharacter;
  Handle<ScrollRect> m_srScrollView;
  Handle<Text> m_txtLeafCount;
  Handle<Text> m_txtStatTreePoint;
  Handle<KeUISStatTreeUpgrade> m_goStatTreeUpgrade;
  Handle<ButtonEx> m_btnUpgrade;

 protected:
  void OnStart() override;
  void Update() override;

 private:
  void InitSlots();
  void InitPortrait();
  void UpdateSlots();
  void UpdateRemains();
  void ShowStatTreeUpgrade(int id);
  void HideUpgrade();
  Task<> UpgradeAsync(int charId, int statId);
  Task<> ResetAsync(int charId);

  Ref<KeCharData> charData;
  int currentStatId = 0;
  bool mainChar = false;
  int remainLeaf = 0;
  int remainPoint = 0;
  bool slotInit = false;
  Ref<RwdItemProto> pointRwd;
};

}  // namespace kest
