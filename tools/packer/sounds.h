#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "packer/source_text.h"

namespace kest::packer {

class Cache;

inline constexpr int kSampleRate = 22050;

// The instruments and scores of the sounds folder.
class Sounds {
 public:
  explicit Sounds(const std::filesystem::path& folder);

  // A WAV file for each sound.
  Assets Pack(Cache& cache) const;

  // The text that decides a sound's samples. Fails at `user` when there is no such sound.
  std::string Recipe(const std::string& path, const Line& user) const;
  // Mono, from -1 to 1.
  std::vector<float> Synthesise(const std::string& path) const;

 private:
  struct Score {
    Line heading;
    std::vector<Line> tracks;
  };

  const Line& InstrumentOf(const Line& track) const;

  std::map<std::string, Line> instruments_;
  std::vector<Score> scores_;
  std::map<std::string, std::size_t> scoreByPath_;
};

}  // namespace kest::packer
