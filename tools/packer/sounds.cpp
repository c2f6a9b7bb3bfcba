/*
 * Synthesises WAV files from text scores. The constructor only sorts lines into instruments,
 * scores and a map from asset path to score; most options and the notes are not parsed until
 * Synthesise runs, which Pack does inside the callback it gives the cache. Synthesise lets every
 * track add its notes to one float buffer, then applies echo, loop wrapping and peak rounding in
 * that order, and EncodeWav makes 16-bit samples of the result. Recipe collects the source text
 * that goes with the same sound, for use as its cache key.
 */
#include "packer/sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <span>

#include "engine/text/strings.h"
#include "packer/cache.h"

namespace kest::packer {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;
constexpr float kTrackLevel = 0.3f;
constexpr float kLongestSeconds = 180;

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }
// The factor by which something shrinks each sample, to fall to a third in that time.
float FadePerSample(float seconds) { return seconds > 0 ? std::exp(-1 / (seconds * kSampleRate)) : 1; }

// Times are in seconds. `noise` is the starting level of the noise, next to the levels of the
// partials.
struct Instrument {
  struct Partial {
    // A multiple of the note's pitch.
    float ratio;
    float level;
  };

  std::vector<Partial> partials;
  float noise;
  float attack;
  float decay;
  float release;
  // The largest deviation as a fraction of the pitch: 0.01 sways 440 Hz between 435.6 and 444.4.
  float vibrato;
};

Instrument ParseInstrument(const Line& line) {
  line.AllowOptions({"partials", "noise", "attack", "decay", "release", "vibrato"});
  // Attack and release are divisors in Play's envelope, so both are kept above zero. Release also
  // lengthens every note's buffer, hence its upper limit.
  Instrument instrument{.noise = line.Number("noise", 0),
                        .attack = std::max(line.Number("attack", 0.004f), 0.001f),
                        .decay = line.Number("decay", 0),
                        .release = std::clamp(line.Number("release", 0.08f), 0.001f, 5.0f),
                        .vibrato = line.Number("vibrato", 0)};
  // "1:1,2:0.5" is the note itself plus its octave at half the level. The default is a bare sine.
  const std::string partials = line.Option("partials").value_or("1:1");
  for (const auto& partial : Split(partials, ',')) {
    const auto halves = Split(partial, ':');
    if (halves.size() != 2) line.Fail("a partial is ratio:level");
    instrument.partials.push_back({line.ParseNumber(halves[0]), line.ParseNumber(halves[1])});
  }
  return instrument;
}

// "C4", "F#5", "Bb3".
double Frequency(std::string_view name, const Line& line) {
  // The position in this string is the semitone above C, with blanks for the black keys: E is 4, F
  // is 5, A is 9.
  constexpr std::string_view kScale = "C D EF G A B";
  constexpr int kSemitonesOfA4 = 57;
  const bool sharp = name.size() == 3 && name[1] == '#';
  const bool flat = name.size() == 3 && name[1] == 'b';
  if (name.size() != 2u + (sharp || flat) || kScale.find(name[0]) == kScale.npos || !std::isdigit(name.back())) {
    line.Fail("'" + std::string(name) + "' is no note");
  }
  // A4 gives 4 * 12 + 9 = 57 and so 440 Hz. F#5 gives 60 + 5 + 1 = 66, nine semitones higher,
  // about 740 Hz.
  const int semitones = (name.back() - '0') * 12 + static_cast<int>(kScale.find(name[0])) + sharp - flat;
  return 440 * std::exp2((semitones - kSemitonesOfA4) / 12.0);
}

// Start and length are in samples, and the length leaves out the release. Equal frequencies make a
// steady note, different ones a slide.
struct Note {
  int start;
  int length;
  double fromHertz;
  double toHertz;
  float level;
};

void Play(const Instrument& instrument, const Note& note, std::vector<float>& mix) {
  constexpr double kVibratoHertz = 5;
  const float attack = instrument.attack * kSampleRate;
  const float release = instrument.release * kSampleRate;
  const int total = note.length + static_cast<int>(release);
  // Grows the buffer without clearing it, since notes of a chord and of other tracks add to the
  // same samples.
  if (mix.size() < note.start + total) mix.resize(note.start + total);
  // The lowest of three lines: a rise from zero, a plateau, and a fall that begins about when the
  // note's own length is over and reaches zero at `total`. Starting or stopping at once would
  // click.
  const auto envelope = [&](int i) { return note.level * std::min({i / attack, 1.0f, (total - i) / release}); };
  // A constant factor per sample makes the slide even in semitones: C4 to C5 has climbed six of
  // them halfway. It is 1 for a steady note.
  const double slide = std::pow(note.toHertz / note.fromHertz, 1.0 / total);

  for (const auto& partial : instrument.partials) {
    double hertz = note.fromHertz * partial.ratio;
    // A partial above half the sample rate would fold back as a false lower pitch. Both ends of a
    // slide are checked, and the limit of 0.45 is 9922.5 Hz.
    if (std::max(hertz, note.toHertz * partial.ratio) > kSampleRate * 0.45) continue;
    // Higher partials die sooner, as they do on a string or a bar.
    const float fade = FadePerSample(instrument.decay / std::sqrt(partial.ratio));
    float level = partial.level;
    double phase = 0;
    for (int i = 0; i < total && level > 1e-4f; ++i, hertz *= slide, level *= fade) {
      const double wobble = instrument.vibrato > 0 ? std::sin(kTurn * kVibratoHertz * i / kSampleRate) : 0;
      // The phase is summed sample by sample, so the wave stays continuous while the pitch slides
      // or wobbles.
      phase += kTurn * hertz * (1 + instrument.vibrato * wobble) / kSampleRate;
      mix[note.start + i] += static_cast<float>(std::sin(phase)) * level * envelope(i);
    }
  }

  // Noise goes through a low-pass filter at the note's pitch.
  std::minstd_rand random(note.start + 1);
  const float fade = FadePerSample(instrument.decay);
  float level = instrument.noise;
  double hertz = note.fromHertz;
  float filtered = 0;
  for (int i = 0; i < total && level > 1e-4f; ++i, hertz *= slide, level *= fade) {
    const float white = static_cast<float>(2.0 * random() / std::minstd_rand::max() - 1);
    // The filter's coefficient, about 0.125 at 440 Hz and never above 1. Dividing by its root
    // below makes up for the loudness that low notes lose in the filter.
    const float opening = std::min(1.0f, static_cast<float>(kTurn * hertz / kSampleRate));
    filtered += (white - filtered) * opening;
    mix[note.start + i] += filtered / std::sqrt(opening) * level * envelope(i);
  }
}

// Gives the track's length in seconds, without the ringing of its last notes.
double PlayTrack(const Line& track, const Instrument& instrument, double beatSeconds, std::vector<float>& mix) {
  track.AllowOptions({"volume", "step", "repeat"});
  const float level = kTrackLevel * track.Number("volume", 1);
  double time = 0;
  // A fraction rounds up, as `pass` is compared with the number itself: 2.5 gives three passes.
  for (int pass = 0; pass < track.Number("repeat", 1); ++pass) {
    // The first word names the instrument.
    for (const std::string& word : std::span(track.words).subspan(1)) {
      if (word == "|") continue;
      const auto fields = Split(word, ':');
      // "C4:2" lasts two beats, one second at tempo 120. Without a length, the track's step
      // applies.
      const double seconds = beatSeconds * (fields.size() > 1 ? track.ParseNumber(fields[1]) : track.Number("step", 1));
      // Also bounds the size of the buffer, since a large `repeat` runs into the same limit.
      if (!(seconds > 0 && time + seconds < kLongestSeconds)) track.Fail("'" + word + "' is too short or too late");
      for (const auto& pitch : Split(fields[0], '+')) {
        if (pitch == "-") continue;
        // "C4>G4" slides between the two. A single note is both the front and the back of the
        // list.
        const auto ends = Split(pitch, '>');
        Play(instrument,
             {Samples(time), Samples(seconds), Frequency(ends.front(), track), Frequency(ends.back(), track), level},
             mix);
      }
      // Time adds up unrounded, and each start is rounded from the sum, so tracks with different
      // note lengths stay together.
      time += seconds;
    }
  }
  return time;
}

// A small room: a few echoes of unrelated lengths, each feeding on itself.
void AddEcho(std::vector<float>& mix, float amount) {
  constexpr float kTailSeconds = 0.9f;
  constexpr float kFeedback = 0.5f;
  mix.resize(mix.size() + Samples(kTailSeconds));
  // Each delay is fed from this copy and not from `mix`, which already holds the echoes of the
  // delays before it.
  const std::vector<float> dry = mix;
  for (const double delaySeconds : {0.071, 0.097, 0.113, 0.137}) {
    std::vector<float> delayed(Samples(delaySeconds));
    for (std::size_t i = 0; i < mix.size(); ++i) {
      // A ring: the slot holds what was stored one delay ago, so it must be read before it is
      // refilled. With an amount of 0.4, a single sample of 1 comes back as 0.2, 0.1, 0.05 and so
      // on.
      float& slot = delayed[i % delayed.size()];
      mix[i] += slot * amount / 2;
      slot = dry[i] + slot * kFeedback;
    }
  }
}

// What rings past the end is heard at the start, so the loop has no seam.
void WrapAround(std::vector<float>& mix, std::size_t length) {
  // The remainder also folds a tail longer than the whole loop, over several rounds. `length` must
  // be above zero, which Synthesise checks before it calls this.
  for (std::size_t i = length; i < mix.size(); ++i) mix[i % length] += mix[i];
  mix.resize(length);
}

std::string EncodeWav(const std::vector<float>& samples) {
  std::string wav;
  const auto put = [&](std::uint32_t value, int bytes) {
    // Lowest byte first, as WAV requires.
    for (int i = 0; i < bytes; ++i) wav += static_cast<char>(value >> 8 * i);
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  wav += "RIFF";
  // The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for
  // the head of the data chunk.
  put(36 + dataBytes, 4);
  wav += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // channels
  put(kSampleRate, 4);
  put(kSampleRate * 2, 4);  // bytes a second
  put(2, 2);                // bytes a sample
  put(16, 2);               // bits a sample
  wav += "data";
  put(dataBytes, 4);
  // The samples must lie within -1 and 1, which tanh in Synthesise ensures. Negative values wrap
  // in the unsigned type, and their low two bytes are the 16-bit two's complement: -1 becomes FF
  // FF.
  for (const float sample : samples) put(static_cast<std::uint32_t>(std::lround(sample * 32767)), 2);
  return wav;
}

}  // namespace

Sounds::Sounds(const std::filesystem::path& folder) {
  for (const auto& file : FilesBelow(folder, ".txt")) {
    // Reset for each file, so a score cannot run on from one file into the next. Instruments are
    // shared by all files and may be defined after their use.
    bool inScore = false;
    for (const Line& line : ReadLines(file)) {
      const std::string& first = line.words[0];
      if (line.words.size() < 2 && (first == "instrument" || first == "sound")) line.Fail("expected a name");
      if (first == "instrument") {
        if (!instruments_.try_emplace(line.words[1], line).second) line.Fail("this instrument is already defined");
      } else if (first == "sound") {
        for (const std::string& path : std::span(line.words).subspan(1)) {
          // The index of the score that is pushed after this loop. All paths on the line share it.
          if (!scoreByPath_.try_emplace(path, scores_.size()).second) line.Fail("'" + path + "' is already defined");
        }
        scores_.push_back({line});
        inScore = true;
      } else if (!inScore || (first == "|" && scores_.back().tracks.empty())) {
        line.Fail("notes need a sound and an instrument before them");
      } else if (first == "|") {
        Line& track = scores_.back().tracks.back();
        // A line starting with "|" continues the track above it. The bar stays among the words,
        // and PlayTrack skips it.
        track.words.insert(track.words.end(), line.words.begin(), line.words.end());
        // Keeps the continued notes in the text that Recipe returns.
        track.text += line.text;
      } else {
        scores_.back().tracks.push_back(line);
      }
    }
  }
}

Assets Sounds::Pack(Cache& cache) const {
  Assets assets;
  for (const auto& [path, index] : scoreByPath_) {
    assets[path + ".wav"] =
        cache.Get(Recipe(path, scores_[index].heading), [&] { return EncodeWav(Synthesise(path)); });
  }
  return assets;
}

std::string Sounds::Recipe(const std::string& path, const Line& user) const {
  if (!scoreByPath_.contains(path)) user.Fail("there is no sound '" + path + "'");
  const Score& score = scores_[scoreByPath_.at(path)];
  std::string recipe = score.heading.text;
  // The instrument's own line is part of the recipe, so editing an instrument changes the recipe
  // of each sound that plays it.
  for (const Line& track : score.tracks) recipe += "\n" + InstrumentOf(track).text + "\n" + track.text;
  return recipe;
}

std::vector<float> Sounds::Synthesise(const std::string& path) const {
  const auto& [heading, tracks] = scores_[scoreByPath_.at(path)];
  heading.AllowOptions({"tempo", "echo", "loop"});
  const double beatSeconds = 60.0 / heading.Number("tempo", 120);

  std::vector<float> mix;
  double seconds = 0;
  for (const Line& track : tracks) {
    seconds = std::max(seconds, PlayTrack(track, ParseInstrument(InstrumentOf(track)), beatSeconds, mix));
  }
  if (Samples(seconds) == 0) heading.Fail("this sound has no notes");
  // Rests at the end write no samples, so the buffer can be shorter than the score. This pads it
  // with silence and never cuts it, as WrapAround needs at least the full length.
  mix.resize(std::max<std::size_t>(mix.size(), Samples(seconds)));
  // Comes before the wrapping, so that the echo's tail is carried to the start of a loop too.
  if (const float echo = heading.Number("echo", 0); echo > 0) AddEcho(mix, echo);
  if (heading.Number("loop", 0) != 0) WrapAround(mix, Samples(seconds));
  // Rounds peaks off in place of clipping them.
  for (float& sample : mix) sample = std::tanh(sample);
  return mix;
}

// Looked up only when a sound is used; the error names the track's line, not an instrument's.
const Line& Sounds::InstrumentOf(const Line& track) const {
  const auto found = instruments_.find(track.words[0]);
  if (found == instruments_.end()) track.Fail("there is no instrument '" + track.words[0] + "'");
  return found->second;
}

}  // namespace kest::packer
