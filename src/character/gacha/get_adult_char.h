#pragma once

#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUITooltip_Interaction;

// A companion's second everyday outfit, full screen ("Gacha/GetAdultChar"): the figure, name, grade, attribute and
// stars, and its greeting. Only KeUIUtils::GetAdultCharPrefab opens it.
class KeUIAdultGacha : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIAdultGacha> Init(int charId, int charShowId);
  void SetGachaLayer(bool isGacha) { isGachaLayer = isGacha; }
  void PlaySoundAndTalk(int charId);
  void Refresh() override {}
  void OnClickAttr();
  void SetUISharePrepare();
  void OnBtnClose() { Close(); }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void SetTitle();
  void SetStar();
  void StartTalk(int talkId, float seconds);
  void StopInteraction();

  Handle<Node> trSpine;
  Handle<Node> trStarLv;
  Handle<Node> trContent;
  Handle<Node> goConfirm;
  Handle<Image> imgAttr;
  Handle<KeUITooltip_Interaction> m_UItooltip;
  Handle<Node> m_goTooltip;
  int charId = 0;
  int charShowId = 0;
  Ref<KeTableCharacterData> tableChar;
  bool isGachaLayer = false;
  Handle<Node> goCharSpine;
  static constexpr int sortingOrder = 300;
};

}  // namespace kest
