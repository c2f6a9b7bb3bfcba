#pragma once

#include "packer/source_text.h"

namespace kest::packer {

class Art;
class Cache;

// An atlas for each top folder of the art, and a texture for each picture too large for one. Pictures whose name has
// a part starting with '_' only serve other pictures, and are left out.
Assets PackArt(const Art& art, Cache& cache);

}  // namespace kest::packer
