/*
 * Plays a video from a clip or a URL into a texture that a RawImage can show. Play starts the
 * opening if need be; Open waits while the bytes are fetched and decoded on a worker, stores the
 * result and begins if playing_ is still set. From then on Update moves time_ along, and the
 * texture's beforeDrawing hook fetches the picture for that time. Setting another clip or URL goes
 * through Close, which drops what belonged to the old one.
 */
#include "engine/video/video_player.h"

#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/async/worker.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/base/log.h"
#include "engine/io/http.h"
#include "engine/render/image.h"
#include "engine/resources/definition.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_pictures.h"

namespace kest {
namespace {

// Null `pictures` means that opening failed, with the reason in `failure`.
struct OpenedVideo {
  std::shared_ptr<VideoPictures> pictures;
  std::optional<Bitmap> firstPicture;
  Ref<AudioClip> sound;
  std::string failure;
};

OpenedVideo OpenBytes(const std::shared_ptr<const std::string>& bytes) {
  try {
    auto pictures = std::make_shared<VideoPictures>(std::make_shared<VideoDecoder>(bytes));
    // Seeking and decoding the first picture would cost the frame that shows it.
    std::optional<Bitmap> first = pictures->PictureAt(0);
    // Sound is decoded only when there is a device. An error in it is caught below and fails the
    // whole video.
    return {std::move(pictures), std::move(first), Mixer::HasDevice() ? VideoDecoder::DecodeSound(bytes) : nullptr};
  } catch (const std::runtime_error& error) {
    return {.failure = error.what()};
  }
}

Task<OpenedVideo> OpenVideo(Ref<VideoClip> clip, std::string url, CancellationToken token) {
  std::shared_ptr<const std::string> bytes = clip ? clip->bytes : nullptr;
  if (!bytes) {
    // A trailer runs to megabytes: each copy of it would cost the frame.
    HttpResponse response = co_await SendHttp({.url = url}, token).Taken();
    if (response.IsError()) co_return OpenedVideo{.failure = response.Error()};
    bytes = std::make_shared<const std::string>(std::move(response.body));
  }
  co_return co_await RunOnWorker([bytes] { return OpenBytes(bytes); }).Taken();
}

Bitmap BlackPicture() { return Bitmap::Filled(1, 1, kBlack); }

}  // namespace

Ref<VideoClip> VideoClip::Load(std::string_view assetPath) {
  std::optional<std::string> bytes = Resources::Read(std::string(assetPath).append(kExtension));
  if (!bytes) return nullptr;
  return Share(VideoClip{std::string(assetPath), std::make_shared<const std::string>(std::move(*bytes))});
}

void ParseField(std::string_view text, Ref<VideoClip>& value) { value = ParseDefinitionField<VideoClip>(text); }

KEST_REGISTER(VideoPlayer, Component) {
  KEST_FIELD_AS("video", clip_);
  KEST_OPTIONAL_FIELDS(image, audio, loop, playOnEnable);
  KEST_HANDLERS(Play, Stop);
}

void VideoPlayer::SetClip(Ref<VideoClip> clip) {
  // Must come before the assignment, as it clears clip_ too.
  Close();
  clip_ = std::move(clip);
}

void VideoPlayer::SetUrl(std::string url) {
  Close();
  url_ = std::move(url);
}

void VideoPlayer::Close() {
  Stop();
  preparation_.Renew();
  preparing_ = false;
  clip_ = nullptr;
  url_.clear();
  pictures_ = nullptr;
  sound_ = nullptr;
  // The texture object itself stays, so whatever shows it need not be given another.
  if (texture_) texture_->SetPixels(BlackPicture());
}

const Ref<Texture>& VideoPlayer::TargetTexture() {
  if (texture_) return texture_;
  texture_ = MakeRef<Texture>(BlackPicture());
  texture_->beforeDrawing = Guarded([this] { RefreshPicture(); });
  return texture_;
}

void VideoPlayer::RefreshPicture() {
  if (!pictures_) return;
  if (std::optional<Bitmap> picture = pictures_->PictureAt(time_)) texture_->SetPixels(std::move(*picture));
}

double VideoPlayer::Length() const { return pictures_ ? pictures_->Length() : 0; }

void VideoPlayer::Prepare() {
  // The exchange raises the flag in the same step, so further calls during an opening start no
  // second one.
  if (!IsPrepared() && !std::exchange(preparing_, true)) Open(preparation_.Token());
}

Task<> VideoPlayer::Open(CancellationToken token) {
  OpenedVideo opened = co_await OpenVideo(clip_, url_, token).Taken();
  // The clip may have changed during the wait; preparing_ and the other fields may then belong to
  // a newer opening.
  if (token.IsCancelled()) co_return;
  preparing_ = false;
  if (!opened.pictures) {
    LogWarning(Format("Cannot play the video {0}: {1}", clip_ ? clip_->name : url_, opened.failure));
    // Lets a later Play try again, as it returns at once while this is set.
    playing_ = false;
    co_return;
  }
  pictures_ = std::move(opened.pictures);
  sound_ = std::move(opened.sound);
  // Whatever shows the texture lays itself out by its size.
  TargetTexture();
  // OpenBytes has already asked for time 0 and the same picture is not given twice, so it must be
  // put in here.
  if (opened.firstPicture) texture_->SetPixels(std::move(*opened.firstPicture));
  if (image) image->SetMeshDirty();
  if (playing_) Begin();
}

void VideoPlayer::Play() {
  if (playing_ || !IsActiveAndEnabled()) return;
  playing_ = true;
  if (!image) image = Get<RawImage>();
  if (image) image->SetTexture(TargetTexture());
  if (IsPrepared()) return Begin();
  Prepare();
}

void VideoPlayer::Begin() {
  time_ = 0;
  if (!audio) return;
  audio->SetClip(sound_);
  audio->Play();
}

void VideoPlayer::Stop() {
  // time_ and the pictures are kept, so the last picture stays in the texture; the next Play
  // starts from 0 again.
  if (std::exchange(playing_, false) && audio) audio->Stop();
}

void VideoPlayer::OnEnable() {
  if (playOnEnable) Play();
}

void VideoPlayer::Update() {
  if (!playing_ || !IsPrepared() || MainLoop::IsPaused()) return;
  // At 9.99 of 10 seconds a step of 0.02 is cut to 10, which counts as the end. When looping,
  // Begin sets 0, and the step back in time makes the decoder seek.
  time_ = std::min(time_ + Clock::UnscaledDeltaTime(), Length());
  if (time_ < Length()) return;
  if (loop) return Begin();
  Stop();
}

}  // namespace kest
