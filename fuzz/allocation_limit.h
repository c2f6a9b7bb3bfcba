#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// Sets libFuzzer's allocation limit to `megabytes` unless the command line sets one: a picture that asks for more at
// once is a fault of the bounds.
inline int LimitAllocations(int* argc, char*** argv, int megabytes) {
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static std::string limit = "-malloc_limit_mb=" + std::to_string(megabytes);
  const bool isSet = std::any_of(arguments.begin(), arguments.end(), [](const char* argument) {
    return std::string_view(argument).starts_with("-malloc_limit_mb=");
  });
  if (!isSet) arguments.insert(arguments.begin() + 1, limit.data());
  *argc = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  *argv = arguments.data();
  return 0;
}

}  // namespace kest

// A target's entry points: the allocation limit, then `fuzz` on each input as text.
#define KEST_FUZZ_TARGET(fuzz, megabytes)                                     \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {              \
    return kest::LimitAllocations(argc, argv, megabytes);                     \
  }                                                                           \
  extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) { \
    fuzz({data, size});                                                       \
    return 0;                                                                 \
  }
