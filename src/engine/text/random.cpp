#include "engine/text/random.h"

#include <mutex>
#include <random>

#include "engine/text/format.h"

namespace kest::Random {
namespace {

std::mutex mutex;
thread_local Source* current = nullptr;

std::mt19937_64& Generator() {
  static std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  return generator;
}

// The standard distributions differ between libraries, which would make a seed mean different things.
std::uint64_t Next() {
  if (current) return current->Next();
  const std::lock_guard lock(mutex);
  return Generator()();
}

}  // namespace

// Splitmix64: small, and every seed, 0 too, starts a good sequence.
std::uint64_t Source::Next() {
  std::uint64_t mixed = state_ += 0x9e3779b97f4a7c15;
  mixed = (mixed ^ mixed >> 30) * 0xbf58476d1ce4e5b9;
  mixed = (mixed ^ mixed >> 27) * 0x94d049bb133111eb;
  return mixed ^ mixed >> 31;
}

Scope::Scope(Source* source) : previous_(std::exchange(current, source)) {}

Scope::~Scope() { current = previous_; }

void Seed(std::uint64_t seed) {
  const std::lock_guard lock(mutex);
  Generator().seed(seed);
}

int Range(int min, int max) {
  if (max <= min) return min;
  return static_cast<int>(min + static_cast<std::int64_t>(Next() % (std::int64_t{max} - min)));
}

float Range(float min, float max) { return min + (max - min) * Value(); }

float Value() { return static_cast<float>(Next() >> 40) / (1 << 24); }

std::string Guid() {
  const std::uint64_t high = Next();
  const std::uint64_t low = Next();
  return Format("{0:x8}-{1:x4}-4{2:x3}-{3:x4}-{4:x12}", high >> 32, high >> 16 & 0xFFFF, high & 0xFFF,
                low >> 50 | 0x8000, low & 0xFFFF'FFFF'FFFF);
}

}  // namespace kest::Random
