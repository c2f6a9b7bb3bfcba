#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kest::packer {

// 32 hexadecimal digits.
std::string ContentHash(std::string_view bytes);

// Keeps what is slow to make, by a hash of all that it was made from. Several packers may use one folder at once.
class Cache {
 public:
  explicit Cache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // $XDG_CACHE_HOME/kest, which all checkouts share.
  static std::filesystem::path DefaultFolder();

  // What `make` gave the last time that the packer, as it is now, was asked for `recipe`.
  std::string Get(std::string_view recipe, const std::function<std::string()>& make);
  // How many requests had to be made afresh.
  int Misses() const { return misses_; }

 private:
  std::filesystem::path folder_;
  int misses_ = 0;
};

}  // namespace kest::packer
