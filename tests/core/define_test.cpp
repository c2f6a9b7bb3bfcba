#include "core/define/define.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/io/files.h"

namespace kest {
namespace {

// The packed bytes carry no length of their own; unpacking reads the one put after them, and fills up to it.
TEST(Define, PackedBytesComeBackToTheLengthPutAfterThem) {
  const auto withLength = [](std::string packed, std::uint32_t length) {
    return packed.append(reinterpret_cast<const char*>(&length), sizeof length);
  };
  const std::string text = "hello " + std::string(94, 'o');
  const std::string packed = KeDefine::Compress(text);
  EXPECT_LT(packed.size(), text.size());
  EXPECT_EQ(KeDefine::Decompress(withLength(packed, 100)), text);
  EXPECT_EQ(KeDefine::Decompress(withLength(packed, 102)), text + std::string(2, '\0'));
  EXPECT_EQ(KeDefine::Decompress(withLength(packed, 0)), "");
  EXPECT_THROW(KeDefine::Decompress("ab"), IoError);
}

}  // namespace
}  // namespace kest
