#pragma once

#include "assets/asset.h"
#include "protocol/core/enums.h"

namespace kest {

class CanvasGroup;
class Image;
class Text;

// One day of a reward track.
class KeUISAttendanceCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetCompleteActive(bool complete);
  // Stamps the cell, and tells the popup when the stamp has landed.
  void ShowCompleteEffect();
  void SkipCompleteEffect();

 protected:
  void SetDay(int index, int rwdId);
  virtual void EffectFinish() = 0;

 private:
  void OnBtnIcon();
  void OnPlayAnimationSound(int source);

  Handle<Text> txDay;
  Handle<Image> imgIcon;
  Handle<Text> txCount;
  Handle<Node> goComplete;
  Handle<CanvasGroup> contents;
  RwdType rwdType{};
  int rwdItemId = 0;
};

// A day of the five-day track or of a special attendance.
class KeUISAttendanceItem : public KeUISAttendanceCell {
  KEST_COMPONENT;

 public:
  // Reward elements; 0 is none.
  void SetReward(int index, int normalRwd, int vipRwd, int fixedRwd);

 private:
  void EffectFinish() override;

  Handle<CanvasGroup> goVip;
  Handle<Text> txVipExp;
  Handle<Image> imgVipIcon;
  Handle<Text> txVipCount;
};

// A day of the seven-day track.
class KeUISAttendanceBonus : public KeUISAttendanceCell {
 public:
  void SetReward(int index, int rwdId) { SetDay(index, rwdId); }

 private:
  void EffectFinish() override;
};

}  // namespace kest
