/*
 * Decodes MP4 and WebM from memory with the FFmpeg libraries, opened at run time and called
 * through function pointers. A Stream reads the shared bytes at its own offset and hands out the
 * frames of either the picture or the sound. VideoDecoder keeps one picture decoded ahead, whose
 * time tells whether a new one is due, and converts to RGBA only what it returns. The sound is
 * decoded whole, through a stream of its own.
 */
#include "engine/video/video_decoder.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <array>
#include <mutex>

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
// The leak check at exit finds what the libraries keep for the process through their own data; once they were
// unmapped it would take all of that for leaks of unknown origin, so under it they stay mapped.
#if __has_feature(address_sanitizer)
constexpr int kKeptMapped = RTLD_NODELETE;
#else
constexpr int kKeptMapped = 0;
#endif

// The decoding libraries bring some seventy others with them, 19 MB resident, so they are opened only while a video
// is: the title's opening would otherwise leave them mapped for as long as the game runs.
class Libraries {
  // Each with the libraries it needs, which its look-ups search too. Opened first, as the calls below are found in
  // them as they are made.
  std::array<void*, 3> handles_;

 public:
  // Opens them unless another holds them already; they close when the last holder lets go.
  static std::shared_ptr<const Libraries> Hold() {
    [[clang::no_destroy]] static std::mutex mutex;
    [[clang::no_destroy]] static std::weak_ptr<const Libraries> held;
    const std::scoped_lock lock(mutex);
    std::shared_ptr<const Libraries> libraries = held.lock();
    // The weak pointer lets videos share the libraries without keeping them open. make_shared
    // cannot reach the private constructor. If that throws, `held` stays empty and the next call
    // tries again.
    if (!libraries) held = libraries = std::shared_ptr<const Libraries>(new Libraries);
    return libraries;
  }

  ~Libraries() {
    for (void* handle : handles_) dlclose(handle);
  }
  Libraries(const Libraries&) = delete;

  // Frees with the library's own call.
  template <class T>
  struct Free {
    // A plain pointer, so whatever is Owned must go before the shared hold on the libraries does.
    // It is null in a default Owned, where unique_ptr calls no deleter.
    const Libraries* libraries;
    void operator()(T* object) const { libraries->Release(object); }
  };
  template <class T>
  using Owned = std::unique_ptr<T, Free<T>>;
  template <class T>
  Owned<T> Own(T* object) const {
    return Owned<T>(object, Free<T>{this});
  }

// Declares a member with the name and type of the library's function and looks it up during
// construction. `handles_` must therefore stay declared above these. One missing function makes
// the constructor throw.
#define KEST_VIDEO_CALL(name) decltype(&::name) name = Find<decltype(&::name)>(#name)
  KEST_VIDEO_CALL(av_log_set_level);
  KEST_VIDEO_CALL(av_malloc);
  KEST_VIDEO_CALL(av_freep);
  KEST_VIDEO_CALL(av_strdup);
  KEST_VIDEO_CALL(av_strerror);
  KEST_VIDEO_CALL(av_frame_alloc);
  KEST_VIDEO_CALL(av_frame_free);
  KEST_VIDEO_CALL(av_channel_layout_default);
  KEST_VIDEO_CALL(avio_alloc_context);
  KEST_VIDEO_CALL(avio_context_free);
  KEST_VIDEO_CALL(avformat_alloc_context);
  KEST_VIDEO_CALL(avformat_open_input);
  KEST_VIDEO_CALL(avformat_close_input);
  KEST_VIDEO_CALL(av_find_best_stream);
  KEST_VIDEO_CALL(av_read_frame);
  KEST_VIDEO_CALL(av_seek_frame);
  KEST_VIDEO_CALL(av_packet_alloc);
  KEST_VIDEO_CALL(av_packet_free);
  KEST_VIDEO_CALL(avcodec_alloc_context3);
  KEST_VIDEO_CALL(avcodec_free_context);
  KEST_VIDEO_CALL(avcodec_parameters_to_context);
  KEST_VIDEO_CALL(avcodec_open2);
  KEST_VIDEO_CALL(avcodec_send_packet);
  KEST_VIDEO_CALL(avcodec_receive_frame);
  KEST_VIDEO_CALL(avcodec_flush_buffers);
  KEST_VIDEO_CALL(sws_getCachedContext);
  KEST_VIDEO_CALL(sws_scale_frame);
  KEST_VIDEO_CALL(sws_freeContext);
  KEST_VIDEO_CALL(swr_alloc);
  KEST_VIDEO_CALL(swr_convert_frame);
  KEST_VIDEO_CALL(swr_free);
#undef KEST_VIDEO_CALL

 private:
  // The versions of the headers built against.
  Libraries()
      : handles_{Open("avformat", LIBAVFORMAT_VERSION_MAJOR), Open("swscale", LIBSWSCALE_VERSION_MAJOR),
                 Open("swresample", LIBSWRESAMPLE_VERSION_MAJOR)} {}

  static void* Open(std::string_view name, int version) {
    const std::string file = fmt::format("lib{}.so.{}", name, version);
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | kKeptMapped);
    if (!handle) throw std::runtime_error(fmt::format("{} cannot be opened: {}", file, dlerror()));
    return handle;
  }

  template <class Function>
  Function Find(const char* name) const {
    for (void* handle : handles_) {
      if (void* found = dlsym(handle, name)) return reinterpret_cast<Function>(found);
    }
    throw std::runtime_error(fmt::format("the video libraries lack {}", name));
  }

  void Release(AVFrame* frame) const { av_frame_free(&frame); }
  void Release(AVPacket* packet) const { av_packet_free(&packet); }
  void Release(AVFormatContext* file) const { avformat_close_input(&file); }
  void Release(AVCodecContext* codec) const { avcodec_free_context(&codec); }
  void Release(SwsContext* scaler) const { sws_freeContext(scaler); }
  void Release(SwrContext* resampler) const { swr_free(&resampler); }
  // A reader of memory, with its buffer.
  void Release(AVIOContext* reader) const {
    // libavformat may have replaced the buffer it was given, so the one it holds now is freed.
    // This comes first, as avio_context_free leaves the buffer alone and the pointer to it would
    // be lost.
    av_freep(&reader->buffer);
    avio_context_free(&reader);
  }
};

using Frame = Libraries::Owned<AVFrame>;

int Check(const Libraries& av, int result) {
  if (result >= 0) return result;
  char message[AV_ERROR_MAX_STRING_SIZE];
  av.av_strerror(result, message, sizeof message);
  throw std::runtime_error(message);
}

// The frames of a file's picture or of its sound.
class Stream {
 public:
  Stream(std::shared_ptr<const std::string> bytes, AVMediaType type) : bytes_(std::move(bytes)) {
    const Libraries& av = Av();
    av.av_log_set_level(AV_LOG_QUIET);
    // The library keeps `this` for Read and Seek, so a Stream must stay at its address; it can be
    // neither copied nor moved.
    reader_ = av.Own(av.avio_alloc_context(static_cast<unsigned char*>(av.av_malloc(kReaderBufferSize)),
                                           kReaderBufferSize, 0, this, Read, nullptr, Seek));
    AVFormatContext* file = av.avformat_alloc_context();
    file->pb = reader_.get();
    // Playlists and the like could name other files to open.
    file->format_whitelist = av.av_strdup("mp4,webm");
    // On failure this call frees the context itself, so `file` gets an owner only afterwards.
    Check(av, av.avformat_open_input(&file, nullptr, nullptr, nullptr));
    file_ = av.Own(file);

    const AVCodec* codec = nullptr;
    const int index = av.av_find_best_stream(file, type, -1, -1, &codec, 0);
    // There is no such stream, or no decoder for it. Exists() is then false, and methods that use
    // stream_ or codec_ must not be called.
    if (index < 0) return;
    stream_ = file->streams[index];
    codec_ = av.Own(av.avcodec_alloc_context3(codec));
    Check(av, av.avcodec_parameters_to_context(codec_.get(), stream_->codecpar));
    Check(av, av.avcodec_open2(codec_.get(), codec, nullptr));
  }
  Stream(const Stream&) = delete;

  const Libraries& Av() const { return *libraries_; }
  bool Exists() const { return stream_ != nullptr; }
  const AVCodecContext& Codec() const { return *codec_; }
  double Length() const {
    // An unset duration is negative. The file's own counts microseconds: 5,000,000 gives 5
    // seconds. When neither is known the length is 0.
    return stream_->duration > 0 ? Seconds(stream_->duration) : std::max<double>(file_->duration, 0) / AV_TIME_BASE;
  }
  double Seconds(std::int64_t timestamp) const { return timestamp * av_q2d(stream_->time_base); }

  // Null at the end, and where the file is damaged.
  Frame Next() {
    const Libraries& av = Av();
    Frame frame = av.Own(av.av_frame_alloc());
    int result = 0;
    // EAGAIN means that the decoder wants another packet before it can give a frame. At the end of
    // the file a null packet makes it give out the frames it still holds back; after the last of
    // them it reports the end, which is negative too and gives null.
    while ((result = av.avcodec_receive_frame(codec_.get(), frame.get())) == AVERROR(EAGAIN)) {
      const auto packet = av.Own(av.av_packet_alloc());
      const bool ended = av.av_read_frame(file_.get(), packet.get()) < 0;
      if (!ended && packet->stream_index != stream_->index) continue;
      if (av.avcodec_send_packet(codec_.get(), ended ? nullptr : packet.get()) < 0) return av.Own<AVFrame>(nullptr);
    }
    return result < 0 ? av.Own<AVFrame>(nullptr) : std::move(frame);
  }

  void GoTo(double seconds) {
    // Seconds(1) is the length of one tick: with a time base of 1/90000, 2 seconds become tick
    // 180000. The flag asks for a key frame at or before that time, so the frames that follow can
    // be earlier than asked, and PictureAt steps past them.
    Av().av_seek_frame(file_.get(), stream_->index, std::llround(seconds / Seconds(1)), AVSEEK_FLAG_BACKWARD);
    // Drops what the decoder holds from the old place, and lets it take packets again after it was
    // drained at the end.
    Av().avcodec_flush_buffers(codec_.get());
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
    // With AVSEEK_SIZE the library asks for the size and nothing moves. Otherwise only positions
    // counted from the start are taken; one beyond the end makes the next Read report the end.
    if (whence & AVSEEK_SIZE) return self.bytes_->size();
    if ((whence & ~AVSEEK_FORCE) != SEEK_SET || offset < 0) return -1;
    return self.offset_ = offset;
  }

  // First, so that it goes last.
  std::shared_ptr<const Libraries> libraries_ = Libraries::Hold();
  std::shared_ptr<const std::string> bytes_;
  std::size_t offset_ = 0;
  // Between the bytes and the file, as members go in reverse order: the file closes while its
  // reader still exists.
  Libraries::Owned<AVIOContext> reader_;
  Libraries::Owned<AVFormatContext> file_;
  Libraries::Owned<AVCodecContext> codec_;
  AVStream* stream_ = nullptr;
};

}  // namespace

struct VideoDecoder::State {
  explicit State(std::shared_ptr<const std::string> bytes) : stream(std::move(bytes), AVMEDIA_TYPE_VIDEO) {}

  std::optional<Bitmap> Convert(const AVFrame& frame) {
    const Libraries& av = stream.Av();
    // The call takes over the old scaler and either returns it or, when the size or format has
    // changed, frees it and makes another. Without release() the old one would be freed twice.
    scaler = av.Own(av.sws_getCachedContext(scaler.release(), frame.width, frame.height,
                                            static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                            AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return std::nullopt;
    // The converter writes whole blocks of pixels, so it gets rows of its own with room to spare.
    const Frame converted = av.Own(av.av_frame_alloc());
    converted->width = frame.width;
    converted->height = frame.height;
    converted->format = AV_PIX_FMT_RGBA;
    if (av.sws_scale_frame(scaler.get(), converted.get(), &frame) < 0) return std::nullopt;

    const std::size_t rowSize = frame.width * Bitmap::kBytesPerPixel;
    Bitmap picture{frame.width, frame.height, std::vector<std::uint8_t>(rowSize * frame.height)};
    // The converter's rows can be padded, so linesize may exceed rowSize; the bitmap's rows follow
    // each other without gaps.
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(&picture.pixels[y * rowSize], converted->data[0] + y * converted->linesize[0], rowSize);
    return picture;
  }

  // Declared first so that it goes last: the scaler and the upcoming frame are freed through its
  // libraries.
  Stream stream;
  Libraries::Owned<SwsContext> scaler;
  Frame upcoming;
  std::optional<double> lastAsked;
};

VideoDecoder::VideoDecoder(std::shared_ptr<const std::string> bytes)
    : state_(std::make_unique<State>(std::move(bytes))) {
  // Checked once here, as the other methods use the stream and its codec without asking.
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
  // After an ask for second 1, second 3 is still reached by decoding on, while 3.5 seeks. The
  // first frame after a seek counts as due whatever its time, so a picture comes back if one can
  // be decoded.
  if (!last || seconds < *last || seconds > *last + kSeekDistance) {
    state.stream.GoTo(seconds);
    due = state.stream.Next();
    state.upcoming = state.stream.Next();
  }
  // With pictures at 0, 0.04, 0.08 and 0.12, asking for 0 returns the first and keeps 0.04 as
  // upcoming. Asking for 0.02 then returns nothing, and asking for 0.09 steps over 0.04 and
  // returns 0.08.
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
  const Libraries& av = stream.Av();
  // Left unconfigured: the first swr_convert_frame sets it up from the two frames, so the output
  // frame must name its layout, rate and format before the call.
  const auto resampler = av.Own(av.swr_alloc());
  AudioClip clip{"Video", Mixer::kSampleRate, Mixer::kChannels};
  while (const Frame frame = stream.Next()) {
    const Frame converted = av.Own(av.av_frame_alloc());
    av.av_channel_layout_default(&converted->ch_layout, clip.channels);
    converted->sample_rate = clip.sampleRate;
    converted->format = AV_SAMPLE_FMT_S16;
    if (av.swr_convert_frame(resampler.get(), converted.get(), frame.get()) < 0) break;
    const auto* samples = reinterpret_cast<const std::int16_t*>(converted->data[0]);
    // The channels are interleaved in the first plane and nb_samples counts for one channel: 1024
    // samples in two channels are 2048 values.
    clip.samples.insert(clip.samples.end(), samples, samples + converted->nb_samples * clip.channels);
  }
  return Share(std::move(clip));
}

}  // namespace kest
