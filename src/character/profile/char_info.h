#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class Text;

// A character from the tables alone, before the player owns it: name, job, profile and skills
// (KeDefine::UI_CHAR_INFO).
class KeUICharInfo : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(int charID);
  void OnBtnChangeTab(int index);

 private:
  void DrawFrame();
  void SetSkills(const KeTableCharacterData& character);
  void OnBtnClose() { Close(); }

  int iTabIndex = 0;
  Ref<KeTableCharShowData> m_TableCharShow;
  Handle<Node> m_trSDRoot;
  Handle<Node> m_goSD;
  Handle<Text> m_txTitle;
  List<Handle<Text>> m_txInfomation;
  Handle<Text> m_txDesc;
  Handle<Image> m_imgJobType;
  List<Handle<Node>> m_goTabs;
  List<Handle<Node>> m_goPanes;
  Handle<Node> m_trPassiveRoot;
  Handle<Node> m_trActiveRoot;
};

}  // namespace kest
