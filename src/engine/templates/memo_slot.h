/*
 * Copying or moving a slot leaves the memo behind, and assigning to one drops what it held, so a
 * memo is not carried to an element whose attributes may differ.
 */
#pragma once

#include "engine/templates/element.h"

namespace kest {

template <class Memo>
MemoSlot<Memo>::MemoSlot() = default;
template <class Memo>
MemoSlot<Memo>::MemoSlot(const MemoSlot&) {}
template <class Memo>
MemoSlot<Memo>::MemoSlot(MemoSlot&&) noexcept {}
template <class Memo>
MemoSlot<Memo>& MemoSlot<Memo>::operator=(const MemoSlot&) {
  memo.reset();
  return *this;
}
template <class Memo>
MemoSlot<Memo>& MemoSlot<Memo>::operator=(MemoSlot&&) noexcept {
  memo.reset();
  return *this;
}
template <class Memo>
MemoSlot<Memo>::~MemoSlot() = default;

}  // namespace kest
