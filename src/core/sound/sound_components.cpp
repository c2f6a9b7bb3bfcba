/*
 * Turns clicks and the showing of objects into calls to the sound manager. A click chooses a clip
 * by name, while the other components use the clip of their node's audio source. KeUISound looks
 * the source up in OnCreate and calls Play from OnEnable only when there is one, so its subclasses
 * replace Play alone and may count on the source.
 */
#include "core/sound/sound_components.h"

#include "core/define/define.h"
#include "core/sound/sound_manager.h"
#include "engine/async/wait.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"

namespace kest {

KEST_REGISTER(ButtonSound, Component) { KEST_OPTIONAL_FIELDS(sourceType); }
KEST_REGISTER(KeUISound, Component) {}
KEST_REGISTER(KeUISoundDuplicate, KeUISound) {}
KEST_REGISTER(KeVoiceSound, KeUISound) {}

void ButtonSound::Play(Handle<Clickable> control) {
  const Handle<Toggle> toggle = control.As<Toggle>();
  if (control->sound == "none" || (toggle && toggle->IsOn())) return;

  const Handle<ButtonSound> chosen = control->Get<ButtonSound>();
  // A ButtonSound on the control decides even for a toggle: with sourceType Button, the toggle
  // gets the button click.
  const bool isTab = chosen ? chosen->sourceType == SourceType::Tab : static_cast<bool>(toggle);
  const char* usual = isTab ? KeDefine::SOUND_TAB_CLICK : KeDefine::SOUND_BUTTON_CLICK;
  KeSoundManager::PlayUI(control->sound.empty() ? usual : control->sound);
}

void KeUISound::OnCreate() {
  m_Snd = Get<AudioSource>();
  if (!m_Snd) return;
  // Play decides how the clip sounds, so the source must not also start by itself when enabled.
  m_Snd->Stop();
  m_Snd->playOnEnable = false;
}

void KeUISound::OnEnable() {
  if (m_Snd) Play();
}

void KeUISound::Play() { KeSoundManager::PlayUI(m_Snd, m_Snd->GetClip()); }

void KeUISoundDuplicate::Play() {
  // A source that comes later on the node is not enabled yet, and would not play.
  if (m_Snd->IsActiveAndEnabled()) return KeSoundManager::PlayFx(m_Snd);
  CallAfter(this, 0, [this] { KeSoundManager::PlayFx(m_Snd); });
}

void KeVoiceSound::Play() { KeSoundManager::PlayVoice(m_Snd); }

}  // namespace kest
