/*
 * Previews sound changes live and keeps them only if the player saves. Moving a toggle or slider
 * goes straight to KeSoundManager through the functions each row was given in Init. Saving copies
 * the manager's current state into the options, while closing puts the stored options back into
 * the manager. OnStart must wire the rows before OnSetupView loads them, because loading relies on
 * the same handlers.
 */
#include "home/settings/setting_sound.h"

#include "core/options/option_manager.h"
#include "core/sound/sound_manager.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/toggle.h"
#include "home/settings/setting_main.h"

namespace kest {
namespace {

// A row's position is its sound type, so the layout must list the rows in the order of ESoundType.
ESoundType TypeAt(int index) { return static_cast<ESoundType>(index); }
KeOptionData& Stored() { return KeOptionManager::Instance().GetData(); }

}  // namespace

KEST_REGISTER(KeUISSettingSoundItem, KeAssetUI) {
  KEST_FIELDS(m_goOff, m_tgMute);
  KEST_OPTIONAL_FIELDS(m_slOn);
}

KEST_REGISTER(KeUISettingSound, KeUIWindow) {
  KEST_FIELDS(m_Master, m_ListSound);
  KEST_HANDLERS(OnBtn_Save);
}

void KeUISSettingSoundItem::Init(DelMuteFunc muteFunc, DelVolumeFunc volumeFunc) {
  m_delMuteFunc = std::move(muteFunc);
  m_delVolumeFunc = std::move(volumeFunc);
  m_tgMute->onValueChanged.Subscribe(this, [this](bool isOn) {
    UpdateToggle(isOn);
    if (m_delMuteFunc) m_delMuteFunc(isOn);
  });
  // A row without a slider, which the optional field allows, has no volume to report.
  if (!m_slOn) return;
  m_slOn->onValueChanged.Subscribe(this, [this](float value) {
    UpdateSlider(value);
    if (m_delVolumeFunc) m_delVolumeFunc(value);
  });
}

void KeUISSettingSoundItem::UpdateToggle(bool isOn) {
  // The test ends the loop with the handler from Init: SetIsOn raises the change, the handler
  // calls back here, and the states then agree. Despite the toggle's name, on means audible.
  if (m_tgMute->IsOn() != isOn) m_tgMute->SetIsOn(isOn);
  if (m_slOn) m_slOn->GetNode()->SetActive(isOn);
  m_goOff->SetActive(!isOn);
}

bool KeUISSettingSoundItem::IsOn() const { return m_tgMute->IsOn(); }

void KeUISSettingSoundItem::UpdateSlider(float value) {
  if (m_slOn && m_slOn->Value() != value) m_slOn->SetValue(value);
}

void KeUISettingSound::OnStart() {
  m_Master->Init([this](bool isOn) { UpdateAllToggle(isOn); }, nullptr);
  for (int i = 0; i < m_ListSound.Count(); ++i) {
    m_ListSound[i]->Init([i](bool isOn) { KeSoundManager::SetMute(TypeAt(i), !isOn); },
                         [i](float volume) { KeSoundManager::SetVolume(TypeAt(i), volume); });
  }
  // An unsaved preview is dropped.
  OnCloseAsObservable().Subscribe(this, [] {
    // Runs after a save too, but then the stored values equal the live ones and nothing changes.
    for (const ESoundType type : {ESoundType::BGM, ESoundType::ENV, ESoundType::TALK}) {
      const KeSoundData stored = Stored().GetSound(type);
      KeSoundManager::SetMute(type, stored.Mute);
      KeSoundManager::SetVolume(type, stored.Volume);
    }
  });
}

void KeUISettingSound::OnSetupView() {
  KeUISettingMain::ResetOpenClickCount();
  // The master goes first, because flipping it runs UpdateAllToggle over every row. The loop below
  // then restores each stored state; in the other order, a single muted type would be switched on
  // again.
  m_Master->UpdateToggle(!Stored().SoundMasterMute);
  for (int i = 0; i < m_ListSound.Count(); ++i) {
    const KeSoundData stored = Stored().GetSound(TypeAt(i));
    m_ListSound[i]->UpdateToggle(!stored.Mute);
    m_ListSound[i]->UpdateSlider(stored.Volume);
  }
}

void KeUISettingSound::UpdateAllToggle(bool isOn) {
  for (int i = 0; i < m_ListSound.Count(); ++i) {
    m_ListSound[i]->UpdateToggle(isOn);
    // Called directly as well, since a row already in this state raises no change of its own.
    KeSoundManager::SetMute(TypeAt(i), !isOn);
  }
}

void KeUISettingSound::UpdateAllSlider(float value) {
  for (int i = 0; i < m_ListSound.Count(); ++i) {
    m_ListSound[i]->UpdateSlider(value);
    KeSoundManager::SetVolume(TypeAt(i), value);
  }
}

void KeUISettingSound::OnBtn_Save() {
  Stored().SoundMasterMute = !m_Master->IsOn();
  for (const ESoundType type : {ESoundType::BGM, ESoundType::ENV, ESoundType::TALK}) {
    // Reads the manager rather than the controls, as it already holds every previewed change. This
    // must precede Close, which would otherwise bring the old values back.
    Stored().SetSound(type, KeSoundManager::GetMute(type), KeSoundManager::GetVolume(type));
  }
  KeOptionManager::Instance().SaveOption();
  Close();
}

}  // namespace kest
