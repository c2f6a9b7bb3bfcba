#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeCharData;
class KeUISCharStarLv;
class ScrollRect;
class Text;

// An owned character in words and numbers: the stats, with their parts on demand, and the profile
// (KeDefine::UI_CHAR_STATUS). Another player's is shown as read from her record.
class KeUICharStatus : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeCharData> charInfo, int avatarId, bool isMine);
  void OnBtnChangeTab(int index);
  void OnBtnExpand();

 private:
  void DrawFrame();
  void SetStatus(const CharParamProto& stats);
  void SetExpand(bool expand);
  void OnBtnClose() { Close(); }

  int iTabIndex = 0;
  bool bExpand = false;
  Ref<KeTableCharShowData> m_TableCharShow;
  Handle<Node> m_trSDRoot;
  Handle<Node> m_goSD;
  Handle<Text> m_txTitle;
  List<Handle<Text>> m_txInfomation;
  Handle<Text> m_txDesc;
  Handle<Image> m_imgJobType;
  List<Handle<Node>> m_goTabs;
  List<Handle<Node>> m_goPanes;
  Handle<Text> m_txName;
  Handle<Text> m_txAge;
  Handle<Text> m_txHp;
  Handle<Text> m_txAttack;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txStr;
  Handle<Text> m_txDex;
  Handle<Text> m_txWis;
  Handle<Text> m_txVit;
  List<Handle<Node>> m_goMark;
  Handle<ScrollRect> m_scStatus;
  List<Handle<Node>> m_goDefaultStatus;
  List<Handle<Node>> m_goDetailStatus;
  List<Handle<Node>> m_goLine;
  Handle<Node> m_goExpand;
  Handle<Node> m_goAwakenLv;
  Handle<KeUISCharStarLv> m_goStarLv;
};

// "12.5%" for 0.125, "10%" for 0.1: a share with one decimal only when it has one.
std::string PercentText(float share);

}  // namespace kest
