#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace kest {

namespace detail {

// What a dynamic_cast from one most derived type to a target found: where the target lies in the whole object, or
// that it is none. Both are fixed for the pair of types, so one look-up serves every object of that type.
struct CastAnswer {
  const std::type_info* from = nullptr;
  const std::type_info* to = nullptr;
  std::int32_t offset = 0;
  bool is = false;
};

inline constexpr std::size_t kCastSlots = 2048;
inline constexpr std::size_t kCastProbes = 8;

struct CastTable {
  std::array<CastAnswer, kCastSlots> answers{};
};

// A thread's slots are made at its first cast: most threads never cast, and every thread's thread-local memory is
// zeroed as it starts. Trivially destructible, so that it can still be read while the thread's other objects go.
struct ThreadCasts {
  CastTable* table = nullptr;
  bool ended = false;
};
inline constinit thread_local ThreadCasts threadCasts;

// Frees the thread's slots as it ends; its casts after that are worked out each time.
struct ThreadCastsReaper {
  ~ThreadCastsReaper() {
    delete threadCasts.table;
    threadCasts = {nullptr, true};
  }
};
inline thread_local ThreadCastsReaper threadCastsReaper;

// A pair looks at a few slots from the one its types hash to, so that two pairs that land on one slot both stay,
// wherever the linker put the types; only a run of full slots has its first worked out again. Null once the thread's
// slots are gone.
inline CastAnswer* CastSlot(const std::type_info& from, const std::type_info& to) {
  if (!threadCasts.table) {
    if (threadCasts.ended) return nullptr;
    (void)&threadCastsReaper;
    threadCasts.table = new CastTable;
  }
  auto& answers = threadCasts.table->answers;
  constexpr std::uint64_t kMix = 0x9e3779b97f4a7c15;
  const auto key = reinterpret_cast<std::uintptr_t>(&from) * kMix ^ reinterpret_cast<std::uintptr_t>(&to);
  const std::size_t home = (key * kMix) >> (64 - std::bit_width(kCastSlots - 1));
  for (std::size_t probe = 0; probe < kCastProbes; ++probe) {
    CastAnswer& answer = answers[(home + probe) % kCastSlots];
    if (!answer.from || (answer.from == &from && answer.to == &to)) return &answer;
  }
  return &answers[home];
}

}  // namespace detail

// Like dynamic_cast to a pointer, but a cast that fails walks the class tree, comparing names, once for each pair of
// types rather than at every call: searching the components of a node for one kind does that at nearly each step.
template <class T, class From>
T* CachedCast(From* object) {
  if (!object) return nullptr;
  const std::type_info& from = typeid(*object);
  const std::type_info& to = typeid(T);
  auto* const whole = static_cast<std::byte*>(const_cast<void*>(dynamic_cast<const void*>(object)));
  detail::CastAnswer* const slot = detail::CastSlot(from, to);
  if (!slot) return dynamic_cast<T*>(object);
  detail::CastAnswer& answer = *slot;
  if (answer.from != &from || answer.to != &to) {
    T* const cast = dynamic_cast<T*>(object);
    const std::ptrdiff_t offset =
        cast ? reinterpret_cast<std::byte*>(const_cast<std::remove_cv_t<T>*>(cast)) - whole : 0;
    answer = {&from, &to, static_cast<std::int32_t>(offset), cast != nullptr};
  }
  return answer.is ? reinterpret_cast<T*>(whole + answer.offset) : nullptr;
}

}  // namespace kest
