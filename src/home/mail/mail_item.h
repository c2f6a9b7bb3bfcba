#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"

namespace kest {

class KeUIIcon;
class Text;

// An attachment with a count of 0 is no reward.
List<Ref<RwdItemProto>> RewardsOf(const MailProto& mail);

// One mail of the list. Cells are recycled, so a fill sets everything.
class KeUISMailItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetMailItem(Ref<MailProto> mail);

 private:
  void OnEnable() override;
  void OnBtnReward();
  void OnBtnRemove() { OnBtnReward(); }
  void OnBtnReplay();

  void ShowMark(int type);
  void ShowIcon(const RwdItemProto& reward, Handle<Node> parent);
  Routine CountDown();
  TimeSpan TimeLeft() const;
  bool RefuseIfExpired() const;

  Handle<Text> m_txMsg;
  Handle<Text> m_txDate;
  Handle<Text> m_txEndDate;
  Handle<Text> m_txReward;
  // One for each Type of the table from 1 up, with a place for the reward, "PosItem", and a picture, "OpBan".
  List<Handle<Node>> m_goMailType;
  Handle<Node> m_goEmpty;
  Handle<Node> m_goClaim;
  Handle<Node> m_goDel;
  Handle<Node> m_goReplay;

  Ref<MailProto> m_MailInfo;
  Handle<KeUIIcon> m_uiItemIcon;
};

}  // namespace kest
