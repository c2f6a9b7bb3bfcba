#pragma once

#include <string>
#include <vector>

namespace kest::test {

// A PNG of 16 x 7 whose second chunk declares millions of bytes that are not there, and a JPEG whose frame header says
// 63,250 x 21,494: each once kept a decoder busy or asked for gigabytes.
std::vector<std::string> DamagedPictures();
// A whole JPEG of 6 x 3 in mid grey.
std::string SmallJpeg();

}  // namespace kest::test
