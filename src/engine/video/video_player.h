#pragma once

#include <memory>
#include <string>

#include "engine/async/cancellation.h"
#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class AudioSource;
class RawImage;
class Texture;
class VideoPictures;
struct AudioClip;

// The bytes of a video file.
struct VideoClip {
  static constexpr std::string_view kExtension = ".mp4";

  // For Resources::Load; the path has no extension. Null when there is no such file.
  static Ref<VideoClip> Load(std::string_view assetPath);

  std::string name;
  std::shared_ptr<const std::string> bytes;
};
void ParseField(std::string_view text, Ref<VideoClip>& value);

// Plays a clip, or a video that it first downloads, into a texture. Its position and its end follow the clock's real
// time; pictures are decoded a few ahead on a thread of their own, and the one due when the texture is drawn is shown.
// A video that cannot be had logs a warning and stops.
//
// Fields: `video`, an asset path; `image`, `audio`, `loop`, `playOnEnable`.
class VideoPlayer : public Component {
  KEST_COMPONENT;

 public:
  // Each stops the player and replaces the other.
  void SetClip(Ref<VideoClip> clip);
  void SetUrl(std::string url);

  // The same for the player's life. It is black until there is a picture.
  const Ref<Texture>& TargetTexture();

  // Opens the video in the background; Play does so too.
  void Prepare();
  bool IsPrepared() const { return pictures_ != nullptr; }
  void Play();
  void Stop();
  // From Play, while it is still being prepared too, until the end.
  bool IsPlaying() const { return playing_; }
  // In seconds. The length is 0 until it is prepared.
  double Time() const { return time_; }
  double Length() const;

  // Shows the texture. By default the raw image on the same node, if there is one.
  Handle<RawImage> image;
  // Plays the sound; without one the video is silent.
  Handle<AudioSource> audio;
  bool loop = false;
  bool playOnEnable = false;

 protected:
  void OnEnable() override;
  void OnDisable() override { Stop(); }
  void OnDestroy() override { preparation_.Cancel(); }
  void Update() override;

 private:
  Task<> Open(CancellationToken token);
  void Begin();
  void Close();
  void RefreshPicture();

  Ref<VideoClip> clip_;
  std::string url_;
  Ref<Texture> texture_;
  std::shared_ptr<VideoPictures> pictures_;
  Ref<AudioClip> sound_;
  CancellationSource preparation_;
  double time_ = 0;
  bool preparing_ = false;
  bool playing_ = false;
};

}  // namespace kest
