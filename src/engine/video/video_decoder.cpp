#include "engine/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "engine/audio/mixer.h"

namespace kest {
namespace {

constexpr int kReaderBufferSize = 64 * 1024;
// Further ahead than this, seeking is quicker than decoding every picture on the way.
constexpr double kSeekDistance = 2;

template <auto kFree>
struct Free {
  template <class T>
  void operator()(T* object) const {
    if constexpr (std::is_invocable_v<decltype(kFree), T**>)
      kFree(&object);
    else
      kFree(object);
  }
};
template <class T, auto kFree>
using Owned = std::unique_ptr<T, Free<kFree>>;
using Frame = Owned<AVFrame, av_frame_free>;

void FreeMemoryReader(AVIOContext* reader) {
  av_freep(&reader->buffer);
  avio_context_free(&reader);
}

int Check(int result) {
  if (result >= 0) return result;
  char message[AV_ERROR_MAX_STRING_SIZE];
  av_strerror(result, message, sizeof message);
  throw std::runtime_error(message);
}

// The frames of a file's picture or of its sound.
class Stream {
 public:
  Stream(std::shared_ptr<const std::string> bytes, AVMediaType type) : bytes_(std::move(bytes)) {
    av_log_set_level(AV_LOG_QUIET);
    reader_.reset(avio_alloc_context(static_cast<unsigned char*>(av_malloc(kReaderBufferSize)), kReaderBufferSize, 0,
                                     this, Read, nullptr, Seek));
    AVFormatContext* file = avformat_alloc_context();
    file->pb = reader_.get();
    // Playlists and the like could name other files to open.
    file->format_whitelist = av_strdup("mp4,webm");
    Check(avformat_open_input(&file, nullptr, nullptr, nullptr));
    file_.reset(file);

    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(file, type, -1, -1, &codec, 0);
    if (index < 0) return;
    stream_ = file->streams[index];
    codec_.reset(avcodec_alloc_context3(codec));
    Check(avcodec_parameters_to_context(codec_.get(), stream_->codecpar));
    Check(avcodec_open2(codec_.get(), codec, nullptr));
  }
  Stream(const Stream&) = delete;

  bool Exists() const { return stream_ != nullptr; }
  const AVCodecContext& Codec() const { return *codec_; }
  double Length() const {
    return stream_->duration > 0 ? Seconds(stream_->duration) : std::max<double>(file_->duration, 0) / AV_TIME_BASE;
  }
  double Seconds(std::int64_t timestamp) const { return timestamp * av_q2d(stream_->time_base); }

  // Null at the end, and where the file is damaged.
  Frame Next() {
    Frame frame(av_frame_alloc());
    int result = 0;
    while ((result = avcodec_receive_frame(codec_.get(), frame.get())) == AVERROR(EAGAIN)) {
      const Owned<AVPacket, av_packet_free> packet(av_packet_alloc());
      const bool ended = av_read_frame(file_.get(), packet.get()) < 0;
      if (!ended && packet->stream_index != stream_->index) continue;
      if (avcodec_send_packet(codec_.get(), ended ? nullptr : packet.get()) < 0) return nullptr;
    }
    return result < 0 ? nullptr : std::move(frame);
  }

  void GoTo(double seconds) {
    av_seek_frame(file_.get(), stream_->index, std::llround(seconds / Seconds(1)), AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_.get());
  }

 private:
  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    Stream& self = *static_cast<Stream*>(opaque);
    if (self.offset_ >= self.bytes_->size()) return AVERROR_EOF;
    const std::size_t count = self.bytes_->copy(reinterpret_cast<char*>(buffer), size, self.offset_);
    self.offset_ += count;
    return count;
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    Stream& self = *static_cast<Stream*>(opaque);
    if (whence & AVSEEK_SIZE) return self.bytes_->size();
    if ((whence & ~AVSEEK_FORCE) != SEEK_SET || offset < 0) return -1;
    return self.offset_ = offset;
  }

  std::shared_ptr<const std::string> bytes_;
  std::size_t offset_ = 0;
  Owned<AVIOContext, FreeMemoryReader> reader_;
  Owned<AVFormatContext, avformat_close_input> file_;
  Owned<AVCodecContext, avcodec_free_context> codec_;
  AVStream* stream_ = nullptr;
};

}  // namespace

struct VideoDecoder::State {
  explicit State(std::shared_ptr<const std::string> bytes) : stream(std::move(bytes), AVMEDIA_TYPE_VIDEO) {}

  std::optional<Bitmap> Convert(const AVFrame& frame) {
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, frame.height,
                                      static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return std::nullopt;
    // The converter writes whole blocks of pixels, so it gets rows of its own with room to spare.
    const Frame converted(av_frame_alloc());
    converted->width = frame.width;
    converted->height = frame.height;
    converted->format = AV_PIX_FMT_RGBA;
    if (sws_scale_frame(scaler.get(), converted.get(), &frame) < 0) return std::nullopt;

    const std::size_t rowSize = frame.width * Bitmap::kBytesPerPixel;
    Bitmap picture{frame.width, frame.height, std::vector<std::uint8_t>(rowSize * frame.height)};
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(&picture.pixels[y * rowSize], converted->data[0] + y * converted->linesize[0], rowSize);
    return picture;
  }

  Stream stream;
  Owned<SwsContext, sws_freeContext> scaler;
  Frame upcoming;
  std::optional<double> lastAsked;
};

VideoDecoder::VideoDecoder(std::shared_ptr<const std::string> bytes)
    : state_(std::make_unique<State>(std::move(bytes))) {
  if (!state_->stream.Exists()) throw std::runtime_error("there is no picture in it");
}

VideoDecoder::~VideoDecoder() = default;

double VideoDecoder::Length() const { return state_->stream.Length(); }

Vec2 VideoDecoder::Size() const {
  return {static_cast<float>(state_->stream.Codec().width), static_cast<float>(state_->stream.Codec().height)};
}

std::optional<Bitmap> VideoDecoder::PictureAt(double seconds) {
  State& state = *state_;
  const std::optional<double> last = std::exchange(state.lastAsked, seconds);
  Frame due;
  if (!last || seconds < *last || seconds > *last + kSeekDistance) {
    state.stream.GoTo(seconds);
    due = state.stream.Next();
    state.upcoming = state.stream.Next();
  }
  while (state.upcoming && state.stream.Seconds(state.upcoming->best_effort_timestamp) <= seconds)
    due = std::exchange(state.upcoming, state.stream.Next());
  return due ? state.Convert(*due) : std::nullopt;
}

std::optional<double> VideoDecoder::UpcomingTime() const {
  if (!state_->upcoming) return std::nullopt;
  return state_->stream.Seconds(state_->upcoming->best_effort_timestamp);
}

Ref<AudioClip> VideoDecoder::DecodeSound(std::shared_ptr<const std::string> bytes) {
  Stream stream(std::move(bytes), AVMEDIA_TYPE_AUDIO);
  if (!stream.Exists()) return nullptr;
  const Owned<SwrContext, swr_free> resampler(swr_alloc());
  AudioClip clip{"Video", Mixer::kSampleRate, Mixer::kChannels};
  while (const Frame frame = stream.Next()) {
    const Frame converted(av_frame_alloc());
    av_channel_layout_default(&converted->ch_layout, clip.channels);
    converted->sample_rate = clip.sampleRate;
    converted->format = AV_SAMPLE_FMT_S16;
    if (swr_convert_frame(resampler.get(), converted.get(), frame.get()) < 0) break;
    const auto* samples = reinterpret_cast<const std::int16_t*>(converted->data[0]);
    clip.samples.insert(clip.samples.end(), samples, samples + converted->nb_samples * clip.channels);
  }
  return Share(std::move(clip));
}

}  // namespace kest
