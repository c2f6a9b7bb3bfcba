// Decoding the login of a long-time player into records should take no longer than simdjson needs to parse it, and at
// most a tenth longer once the process has decoded a larger one.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <random>

#include "bench/thread_time.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "protocol/core/login.h"

namespace kest {
namespace {

using records::Slot;
using records::TypeKind;

constexpr std::size_t kResponseBytes = 1'000'000;

std::size_t ListLength(std::string_view key, std::size_t equipCount) {
  if (key == "equips") return equipCount;
  if (key == "sub_char_info") return 200;
  if (key == "materials" || key.ends_with("_pieces")) return 200;
  return 4;
}

void Fill(Slot slot, std::size_t listLength, std::mt19937& random) {
  switch (slot.Kind()) {
    case TypeKind::Int: slot.Int() = random() % (random() % 2 ? 20 : 200'000); break;
    case TypeKind::Long: slot.Long() = 1'700'000'000 + random() % 100'000'000; break;
    case TypeKind::Float: slot.Float() = random() % 1'000'000 / 100.0f; break;
    case TypeKind::Double: slot.Double() = random() % 1'000'000 / 100.0; break;
    case TypeKind::Bool: slot.Bool() = random() % 2; break;
    case TypeKind::String: slot.String() = std::to_string(random()) + std::to_string(random()); break;
    case TypeKind::Enum: {
      const auto& members = slot.Type().enumeration().Members();
      slot.SetEnumValue(members[random() % members.size()].value);
      break;
    }
    case TypeKind::Record: slot.SetNested(records::AnyRecord::New(*slot.Type().record.info)); break;
    case TypeKind::List:
      while (slot.Count() < listLength) slot.Append();
      break;
  }
}

// Every field is filled, and equipment is added until the size is reached.
std::string MakeLogin(std::size_t bytes = kResponseBytes) {
  std::string text;
  for (std::size_t equipCount = 500; text.size() < bytes; equipCount += bytes / 20'000) {
    std::mt19937 random(1);
    const auto login = records::New<UserLoginRes>();
    records::Walk(login, [&](const std::string&, const records::FieldInfo& field, Slot slot) {
      Fill(slot, ListLength(field.Key(), equipCount), random);
    });
    text = records::Encode(login);
  }
  return text;
}

const std::string& LoginText() {
  static const std::string text = MakeLogin();
  return text;
}

// Freeing the records is part of the time.
void LoginDecode(benchmark::State& state) {
  const std::string& text = LoginText();
  for (auto _ : state) benchmark::DoNotOptimize(records::Decode<UserLoginRes>(text));
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(LoginDecode)->Unit(benchmark::kMicrosecond);

void LoginSimdjson(benchmark::State& state) {
  const simdjson::padded_string text(LoginText());
  simdjson::dom::parser parser;
  for (auto _ : state) {
    if (parser.parse(text).error()) return state.SkipWithError("the response is not valid JSON");
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(LoginSimdjson)->Unit(benchmark::kMicrosecond);

// The two in turns, each by this thread's CPU time, so that the machine's load weighs on both alike.
void MeasureRatio(benchmark::State& state) {
  const std::string& text = LoginText();
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  double decodeSeconds = 0;
  double parseSeconds = 0;
  for (auto _ : state) {
    double start = bench::ThreadSeconds();
    if (parser.parse(padded).error()) return state.SkipWithError("the response is not valid JSON");
    parseSeconds += bench::ThreadSeconds() - start;
    start = bench::ThreadSeconds();
    benchmark::DoNotOptimize(records::Decode<UserLoginRes>(text));
    decodeSeconds += bench::ThreadSeconds() - start;
  }
  state.counters["ratio"] = decodeSeconds / parseSeconds;
}

void LoginRatio(benchmark::State& state) { MeasureRatio(state); }
BENCHMARK(LoginRatio)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same once the process has decoded and freed a login of 10 MB, as a client that has played a while has: the
// heap's free blocks are then spread wide.
void LoginRatioAged(benchmark::State& state) {
  constexpr std::size_t kOldBytes = 10 * kResponseBytes;
  static const bool aged = [] {
    benchmark::DoNotOptimize(records::Decode<UserLoginRes>(MakeLogin(kOldBytes)));
    return true;
  }();
  benchmark::DoNotOptimize(aged);
  MeasureRatio(state);
}
BENCHMARK(LoginRatioAged)->Name("LoginRatio/Aged")->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace kest
