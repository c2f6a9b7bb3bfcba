/*
 * Encodes drawn pictures and optional mono sound into an MP4 held in memory. EncodeMovie opens the
 * output and sets up the tracks before the header, since the header describes them. It then writes
 * each picture followed by the sound due by its end, which keeps the two tracks close together for
 * the interleaving muxer. At the end the encoders are drained, the trailer is written and the
 * output is closed before the bytes are read back.
 */
#include "packer/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/io/files.h"
#include "packer/sounds.h"

namespace kest::packer {
namespace {

constexpr int kQuantiser = 3;
constexpr int kSoundBitRate = 48'000;

// FFmpeg reports failure by negative numbers, and memfd_create by -1, so one test serves both.
void Check(int status, const char* step) {
  if (status < 0) throw std::runtime_error(std::string("cannot ") + step);
}

struct Free {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  void operator()(SwsContext* converter) const { sws_freeContext(converter); }
  void operator()(AVFormatContext* file) const {
    // Freeing the context does not close its output, so this has to come first.
    avio_closep(&file->pb);
    avformat_free_context(file);
  }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// The muxer seeks back to write its index, so it needs a file; this one lives in memory.
class ScratchFile {
 public:
  ScratchFile() { Check(descriptor_, "create a scratch file"); }
  ~ScratchFile() { close(descriptor_); }
  ScratchFile(const ScratchFile&) = delete;

  // Opening this path gives a new file position on the same memory, so the reader starts at the
  // beginning wherever the muxer stopped. It works only while the descriptor is open.
  std::string Path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

 private:
  int descriptor_ = memfd_create("movie", MFD_CLOEXEC);
};

class Track {
 public:
  Track(AVFormatContext& file, AVCodecID id, const std::function<void(AVCodecContext&)>& configure)
      : file_(file), codec_(avcodec_alloc_context3(avcodec_find_encoder(id))) {
    // MP4 keeps the codec's headers in the track's description instead of in the packets, and the
    // encoder has to know this before it is opened.
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
    configure(*codec_);
    Check(avcodec_open2(codec_.get(), nullptr, nullptr), "open an encoder");
    stream_ = avformat_new_stream(&file, nullptr);
    stream_->time_base = codec_->time_base;
    // Only the opened encoder has its headers ready, so they are copied after avcodec_open2.
    Check(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), "describe a track");
  }

  const AVCodecContext& Codec() const { return *codec_; }

  // Null ends the track.
  void Write(const AVFrame* frame) {
    Check(avcodec_send_frame(codec_.get(), frame), "encode a frame");
    const Owned<AVPacket> packet(av_packet_alloc());
    // Encoders may hold frames back, so one frame can yield no packet or several. The loop ends
    // when the encoder wants more input or, after null, has given everything.
    while (avcodec_receive_packet(codec_.get(), packet.get()) == 0) {
      // Counted in the codec's time base, where 1 is one picture, so it must be set before
      // rescaling.
      if (packet->duration == 0) packet->duration = 1;
      // The muxer may choose another time base for the stream when it writes the header. With
      // 1/12288, picture 24 at 1/24 would become 12288, still one second.
      av_packet_rescale_ts(packet.get(), codec_->time_base, stream_->time_base);
      packet->stream_index = stream_->index;
      Check(av_interleaved_write_frame(&file_, packet.get()), "write a frame");
    }
  }

 private:
  AVFormatContext& file_;
  Owned<AVCodecContext> codec_;
  AVStream* stream_ = nullptr;
};

void WritePicture(Track& track, SwsContext& converter, const Bitmap& bitmap, int index) {
  const Owned<AVFrame> frame(av_frame_alloc());
  frame->format = track.Codec().pix_fmt;
  frame->width = bitmap.width;
  frame->height = bitmap.height;
  frame->pts = index;
  // With AV_CODEC_FLAG_QSCALE the encoder takes the quantiser from each frame.
  frame->quality = track.Codec().global_quality;
  // The format and the dimensions decide how much is allocated, so they are set before this.
  Check(av_frame_get_buffer(frame.get(), 0), "allocate a frame");
  const std::uint8_t* planes[4] = {bitmap.pixels.data()};
  const int strides[4] = {bitmap.width * Bitmap::kBytesPerPixel};
  sws_scale(&converter, planes, strides, 0, bitmap.height, frame->data, frame->linesize);
  track.Write(frame.get());
}

// Writes one frame of sound from `start` on, and gives where the next begins.
std::size_t WriteSound(Track& track, const std::vector<float>& sound, std::size_t start) {
  const Owned<AVFrame> frame(av_frame_alloc());
  frame->format = track.Codec().sample_fmt;
  av_channel_layout_copy(&frame->ch_layout, &track.Codec().ch_layout);
  // Only the last frame of the sound can be shorter than the encoder's frame size.
  frame->nb_samples = std::min<int>(track.Codec().frame_size, sound.size() - start);
  // The time base is one sample, so the position in the sound is also its time.
  frame->pts = start;
  Check(av_frame_get_buffer(frame.get(), 0), "allocate a frame");
  // The planar format with one channel has a single plane of floats, which is why a plain copy is
  // enough.
  std::copy_n(&sound[start], frame->nb_samples, reinterpret_cast<float*>(frame->data[0]));
  track.Write(frame.get());
  return start + frame->nb_samples;
}

}  // namespace

std::string EncodeMovie(const Movie& movie) {
  av_log_set_level(AV_LOG_ERROR);
  // Declared before the muxer's context, so that it is destroyed after it even when something
  // throws.
  const ScratchFile scratch;
  AVFormatContext* opened = nullptr;
  Check(avformat_alloc_output_context2(&opened, nullptr, "mp4", nullptr), "start a movie");
  Owned<AVFormatContext> file(opened);
  file->flags |= AVFMT_FLAG_BITEXACT;
  Check(avio_open(&file->pb, scratch.Path().c_str(), AVIO_FLAG_WRITE), "open the scratch file");

  Track pictures(*file, AV_CODEC_ID_MPEG4, [&](AVCodecContext& codec) {
    codec.width = movie.width;
    codec.height = movie.height;
    codec.pix_fmt = AV_PIX_FMT_YUV420P;
    codec.time_base = {1, Movie::kFramesPerSecond};
    codec.gop_size = Movie::kFramesPerSecond;
    codec.flags |= AV_CODEC_FLAG_QSCALE;
    codec.global_quality = kQuantiser * FF_QP2LAMBDA;
  });
  std::optional<Track> sound;
  if (!movie.sound.empty()) {
    sound.emplace(*file, AV_CODEC_ID_AAC, [](AVCodecContext& codec) {
      codec.sample_fmt = AV_SAMPLE_FMT_FLTP;
      codec.sample_rate = kSampleRate;
      codec.time_base = {1, kSampleRate};
      codec.bit_rate = kSoundBitRate;
      av_channel_layout_default(&codec.ch_layout, 1);
    });
  }
  Check(avformat_write_header(file.get(), nullptr), "write a movie's header");

  const Owned<SwsContext> converter(sws_getContext(movie.width, movie.height, AV_PIX_FMT_RGBA, movie.width,
                                                   movie.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_BITEXACT,
                                                   nullptr, nullptr, nullptr));
  std::size_t written = 0;
  for (int frame = 0; frame < movie.frameCount; ++frame) {
    WritePicture(pictures, *converter, movie.drawFrame(frame), frame);
    // Whole encoder frames are written, so the sound may run slightly ahead. At 48,000 samples a
    // second, picture 0 would make 2000 due, and two frames of 1024 would bring written to 2048.
    // Sound that would start after the last picture's end is left out.
    const std::size_t due =
        std::min<std::size_t>(movie.sound.size(), (frame + 1) * kSampleRate / Movie::kFramesPerSecond);
    while (written < due) written = WriteSound(*sound, movie.sound, written);
  }
  // Must come before the trailer, as it writes the packets that the encoders still hold.
  pictures.Write(nullptr);
  if (sound) sound->Write(nullptr);
  Check(av_write_trailer(file.get()), "finish a movie");
  // Closing flushes what is still buffered into the scratch file. The tracks now refer to a freed
  // context, but their destructors touch only their codecs, so nothing may be written to them from
  // here on.
  file.reset();
  return ReadFile(scratch.Path());
}

}  // namespace kest::packer
