/*
 * Turns text descriptions of shots into MP4 files. PackVideo reads the lines into shots and, as it
 * goes, builds a recipe that serves as the key for the cache; Film sits in the callback handed
 * over with it. Film turns each picture into pixels once, then gives the encoder a function that
 * draws a frame from its number. Under that, DrawFrame finds the shot for a time and blends in its
 * neighbour, DrawShot moves the view, and Look samples the picture.
 */
#include "packer/videos.h"

#include <cstring>

#include "packer/art.h"
#include "packer/cache.h"
#include "packer/movie_writer.h"
#include "packer/sounds.h"

namespace kest::packer {
namespace {

struct FrameSize {
  int width = 432;
  int height = 768;
};

// Pictures are drawn this much larger than the frame, to stay sharp when the camera closes in.
constexpr float kOversize = 1.3f;
// Also the least length of a shot: ParseShot refuses less, so a shot has fully faded in before the
// next one starts over it.
constexpr float kFadeSeconds = 0.6f;
constexpr int kCaptionSize = 24;
constexpr int kCaptionTopPercent = 84;

// The centre as fractions of the picture, and how far it is enlarged from just covering the frame.
struct View {
  Vec2 centre{0.5f, 0.5f};
  float zoom = 1;
};

struct Shot {
  const Picture* picture = nullptr;
  float seconds = 0;
  View from;
  View to;
  std::string caption;
  Bitmap pixels;
  FrameSize frame;
};

// Mixes two pixels, two channels to a multiplication. `weight` runs from 0 to 256.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  constexpr std::uint32_t kEven = 0x00ff00ff;
  // Each 8-bit channel has 8 free bits above it. A sum is at most 255 * 256 = 65280, so it cannot
  // spill into its neighbour. For channels 200 and 100 at weight 64: (200 * 192 + 100 * 64) >> 8 =
  // 175.
  const std::uint32_t even = ((a & kEven) * (256 - weight) + (b & kEven) * weight) >> 8;
  // Shifted down first to gain the same room. The sum then already lies where these channels
  // belong, so it is masked and not shifted back.
  const std::uint32_t odd = (a >> 8 & kEven) * (256 - weight) + (b >> 8 & kEven) * weight;
  return (even & kEven) | (odd & ~kEven);
}

std::uint32_t Load(const std::uint8_t* pixels, int index) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, pixels + index * Bitmap::kBytesPerPixel, sizeof pixel);
  return pixel;
}

void Store(std::uint8_t* pixels, int index, std::uint32_t pixel) {
  std::memcpy(pixels + index * Bitmap::kBytesPerPixel, &pixel, sizeof pixel);
}

Bitmap Look(const Bitmap& picture, const View& view, FrameSize size) {
  const auto [width, height] = size;
  // The blend below also reads the next pixel and the next row. Leaving out two pixels keeps those
  // reads inside the picture, with a margin for rounding.
  const Vec2 room(picture.width - 2, picture.height - 2);
  // Picture pixels to one frame pixel. The smaller ratio makes the view fit both ways: 561 by 998
  // pixels on a 432 by 768 frame give min(559 / 432, 996 / 768) = 1.294, halved at zoom 2.
  const float step = std::min(room.x / width, room.y / height) / view.zoom;
  const Vec2 seen = Vec2(width, height) * step;
  Vec2 corner = view.centre * room - seen / 2;
  // Slides the view back inside when its centre is too near an edge. This relies on ParseView's
  // zoom of 1 or more, as `seen` would otherwise exceed `room`.
  for (const int axis : {0, 1}) corner[axis] = std::max(0.0f, std::min(corner[axis], room[axis] - seen[axis]));

  Bitmap frame = BlankBitmap(width, height);
  const std::uint8_t* from = picture.pixels.data();
  std::uint8_t* to = frame.pixels.data();
  const int stride = picture.width;
  for (int y = 0; y < height; ++y) {
    // Fixed point with 8 bits of fraction: 10.5 becomes 2688, which is row 10 and weight 128.
    const int v = static_cast<int>((corner.y + y * step) * 256);
    for (int x = 0; x < width; ++x) {
      const int u = static_cast<int>((corner.x + x * step) * 256);
      const int at = v / 256 * stride + u / 256;
      const std::uint32_t upper = Mix(Load(from, at), Load(from, at + 1), u % 256);
      const std::uint32_t lower = Mix(Load(from, at + stride), Load(from, at + stride + 1), u % 256);
      Store(to, y * width + x, Mix(upper, lower, v % 256));
    }
  }
  return frame;
}

void FadeTowards(Bitmap& frame, const Bitmap& other, float amount) {
  const auto weight = static_cast<std::uint32_t>(Clamp01(amount) * 256);
  for (int i = 0; i < frame.width * frame.height; ++i) {
    Store(frame.pixels.data(), i, Mix(Load(frame.pixels.data(), i), Load(other.pixels.data(), i), weight));
  }
}

void AddCaption(Bitmap& frame, const std::string& text, float opacity) {
  if (text.empty() || opacity <= 0) return;
  Bitmap letters = DrawCaption(text, kCaptionSize);
  Recolour(letters, {.tint = kWhite.WithAlpha(opacity)});
  Bitmap shadow = letters;
  Recolour(shadow, {.tint = kBlack.WithAlpha(0.6f)});
  const int left = (frame.width - letters.width) / 2;
  const int top = frame.height * kCaptionTopPercent / 100;
  DrawOver(frame, shadow, left + 1, top + 2);
  DrawOver(frame, letters, left, top);
}

// A shot goes on moving while the next fades in over it.
Bitmap DrawShot(const Shot& shot, float time) {
  // The way includes the following fade, so a 3 second shot has covered 3 / 3.6 = 0.83 of it when
  // the next one starts.
  const float t = Clamp01(time / (shot.seconds + kFadeSeconds));
  Bitmap frame =
      Look(shot.pixels, {Lerp(shot.from.centre, shot.to.centre, t), Lerp(shot.from.zoom, shot.to.zoom, t)}, shot.frame);
  // Hidden for the first half of the fade, then rising to full at its end: at 0.45 seconds it is
  // 0.45 / 0.6 * 2 - 1 = 0.5.
  AddCaption(frame, shot.caption, Clamp01(time / kFadeSeconds * 2 - 1));
  return frame;
}

Bitmap DrawFrame(const std::vector<Shot>& shots, float time) {
  std::size_t index = 0;
  while (index + 1 < shots.size() && time >= shots[index].seconds) time -= shots[index++].seconds;

  Bitmap frame = DrawShot(shots[index], time);
  if (time < kFadeSeconds) {
    // The previous shot is drawn past its own length. With shots of 3 and 4 seconds, time 3.3
    // becomes 0.3 in the second, which is mixed half and half with the first at 3.3.
    const Bitmap before = index == 0 ? BlankBitmap(frame.width, frame.height)
                                     : DrawShot(shots[index - 1], shots[index - 1].seconds + time);
    FadeTowards(frame, before, 1 - time / kFadeSeconds);
  }
  if (const float left = shots[index].seconds - time; index + 1 == shots.size() && left < kFadeSeconds) {
    FadeTowards(frame, BlankBitmap(frame.width, frame.height), 1 - left / kFadeSeconds);
  }
  return frame;
}

View ParseView(const Line& line, std::string_view option, const View& fallback) {
  const auto text = line.Option(option);
  if (!text) return fallback;
  const auto numbers = line.ParseNumbers(*text, 3, 3);
  if (numbers[2] < 1) line.Fail("a zoom is 1 or more");
  return {{numbers[0], numbers[1]}, numbers[2]};
}

Shot ParseShot(const Line& line, Art& art, FrameSize frame) {
  line.AllowOptions({"from", "to", "caption"});
  Shot shot{&art.Get(line.words[1], line), line.ParseNumber(line.words[2]), ParseView(line, "from", {})};
  if (shot.seconds < kFadeSeconds) line.Fail("this shot is shorter than its fade");
  shot.frame = frame;
  shot.to = ParseView(line, "to", shot.from);
  shot.caption = line.Option("caption").value_or("");
  if (DrawCaption(shot.caption, kCaptionSize).width > frame.width) line.Fail("this caption is too wide");
  return shot;
}

std::string Film(std::vector<Shot> shots, std::vector<float> sound) {
  const auto [width, height] = shots.front().frame;
  float seconds = 0;
  for (Shot& shot : shots) {
    seconds += shot.seconds;
    const Vec2 size = shot.picture->size;
    // Covers the frame on both axes: a 1000 by 1000 picture in a 432 by 768 frame is scaled by
    // 0.768 * 1.3, to 998 by 998 pixels.
    const Vec2 pixels = size * std::max(width / size.x, height / size.y) * kOversize;
    shot.pixels = shot.picture->Rasterise(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
  }
  // Cuts the sound to the film's length or pads it with silence; an empty one stays empty.
  if (!sound.empty()) sound.resize(static_cast<std::size_t>(seconds * kSampleRate));
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] *= Clamp01((sound.size() - i) / (kFadeSeconds * kSampleRate));

  // Holds `shots` by reference, so the encoder must be done with it when Film returns.
  const auto draw = [&](int frame) { return DrawFrame(shots, static_cast<float>(frame) / Movie::kFramesPerSecond); };
  return EncodeMovie({width, height, static_cast<int>(seconds * Movie::kFramesPerSecond), draw, std::move(sound)});
}

std::string PackVideo(const std::filesystem::path& file, Art& art, const Sounds& sounds, Cache& cache) {
  std::vector<Shot> shots;
  std::string sound;
  FrameSize frame;
  std::string recipe = "video";
  for (const Line& line : ReadLines(file)) {
    if (line.words[0] == "shot" && line.words.size() == 3) {
      shots.push_back(ParseShot(line, art, frame));
      // The picture's key goes in as well, since the line itself only names the picture.
      recipe += "\n" + line.text + shots.back().picture->key;
    } else if (line.words[0] == "sound" && line.words.size() == 2) {
      sound = line.words[1];
      recipe += "\n" + sounds.Recipe(sound, line);
    } else if (line.text == "wide" && shots.empty()) {
      // Accepted only before the first shot, because each shot copies the frame size and Film
      // takes the first one's for the whole movie.
      frame = {FrameSize().height, FrameSize().width};
      recipe += "\nwide";
    } else {
      line.Fail("expected 'shot PICTURE SECONDS' or 'sound PATH'");
    }
  }
  if (shots.empty()) throw PackError(file.string(), "a video needs a shot");
  return cache.Get(recipe,
                   [&] { return Film(shots, sound.empty() ? std::vector<float>() : sounds.Synthesise(sound)); });
}

}  // namespace

Assets PackVideos(const std::filesystem::path& folder, Art& art, const Sounds& sounds, Cache& cache) {
  Assets assets;
  for (const auto& file : FilesBelow(folder, ".txt")) {
    assets[NameBelow(folder, file) + ".mp4"] = PackVideo(file, art, sounds, cache);
  }
  return assets;
}

}  // namespace kest::packer
