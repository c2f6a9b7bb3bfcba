#include "engine/video/video_pictures.h"

#include "engine/video/video_decoder.h"

namespace kest {
namespace {

// Each is a whole picture in memory; a few cover the frames where decoding falls behind.
constexpr std::size_t kPicturesAhead = 3;

}  // namespace

VideoPictures::VideoPictures(std::shared_ptr<VideoDecoder> decoder)
    : decoder_(std::move(decoder)), length_(decoder_->Length()) {
  worker_ = std::jthread([this](const std::stop_token& stop) { DecodeAhead(stop); });
}

std::optional<Bitmap> VideoPictures::PictureAt(double seconds) {
  const std::scoped_lock lock(mutex_);
  const std::optional<double> last = std::exchange(lastAsked_, seconds);
  // Going back, the decoder seeks and what lies ahead is of no use.
  if (last && seconds < *last) ahead_.clear();
  std::optional<Bitmap> due;
  while (!ahead_.empty() && ahead_.front().time <= seconds) {
    due = std::move(ahead_.front().bitmap);
    ahead_.pop_front();
  }
  // The decoder stands where the queue ends: it tells whether a later picture is due, or seeks.
  if (ahead_.empty()) {
    if (std::optional<Bitmap> later = decoder_->PictureAt(seconds)) due = std::move(later);
  }
  wanted_.notify_one();
  return due;
}

void VideoPictures::DecodeAhead(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    // Before the first ask the decoder has not found its place yet.
    const auto wanted = [&] { return lastAsked_ && ahead_.size() < kPicturesAhead && decoder_->UpcomingTime(); };
    if (!wanted_.wait(lock, stop, wanted)) return;
    const double time = *decoder_->UpcomingTime();
    if (std::optional<Bitmap> picture = decoder_->PictureAt(time)) ahead_.push_back({time, std::move(*picture)});
  }
}

}  // namespace kest
