// Components that give interface objects a sound.
#pragma once

#include "engine/base/enum.h"
#include "engine/scene/component.h"

namespace kest {

class AudioSource;
class Clickable;

// Every control clicks without one: a toggle like a tab, anything else like a button. This says otherwise, and a
// control's own `sound` comes before both.
class ButtonSound : public Component {
 public:
  enum class SourceType { Button, Tab };

  // The sound manager calls this for every click.
  static void Play(Handle<Clickable> control);

  SourceType sourceType = SourceType::Button;
};
KEST_ENUM(ButtonSound::SourceType, Button, Tab);

// Plays the clip of its node's audio source whenever it is shown, cutting off the last interface sound.
class KeUISound : public Component {
 protected:
  void OnCreate() override;
  void OnEnable() override;
  virtual void Play();

  Handle<AudioSource> m_Snd;
};

// The same, on top of other sounds.
class KeUISoundDuplicate : public KeUISound {
  void Play() override;
};

// The same, as a voice.
class KeVoiceSound : public KeUISound {
  void Play() override;
};

}  // namespace kest
