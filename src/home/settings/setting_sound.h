/*
 * Declares a sound settings window and the row it is built from: a row holds its widgets and two
 * callbacks, and the window keeps one master row beside a list of rows indexed by sound type.
 */
#pragma once

#include <functional>

#include "assets/asset.h"
#include "ui/window/window.h"

namespace kest {

// Handles need only these names here, so the widget headers stay out.
class Slider;
class Toggle;

// One sound channel's switch and volume.
class KeUISSettingSoundItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using DelMuteFunc = std::function<void(bool isOn)>;
  using DelVolumeFunc = std::function<void(float volume)>;

  void Init(DelMuteFunc muteFunc, DelVolumeFunc volumeFunc);
  void UpdateToggle(bool isOn);
  void UpdateSlider(float value);
  bool IsOn() const;

 private:
  Handle<Slider> m_slOn;
  Handle<Node> m_goOff;
  Handle<Toggle> m_tgMute;
  DelMuteFunc m_delMuteFunc;
  DelVolumeFunc m_delVolumeFunc;
};

// Previews mute and volume live; only saving keeps them.
class KeUISettingSound : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void UpdateAllToggle(bool isOn);
  void UpdateAllSlider(float value);
  void OnBtn_Save();

  Handle<KeUISSettingSoundItem> m_Master;
  // By ESoundType.
  List<Handle<KeUISSettingSoundItem>> m_ListSound;
};

}  // namespace kest
