// Any bytes must either be refused with an offset, or give something that survives being written and read again.

#include "engine/records/codec.h"

#include <cstdlib>

#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "protocol/core/battle.h"
#include "protocol/core/login.h"

namespace kest {
namespace {

// The first rewrite may refuse the input, but the second runs outside the try: an error over text
// that the codec wrote itself escapes and fails the run.
template <class Rewrite>
void CheckRoundTrip(std::string_view input, Rewrite rewrite) {
  std::string written;
  try {
    written = rewrite(input);
  } catch (const json::ParseError& error) {
    // Equal to the size is allowed, for input that breaks off at its end.
    if (error.Offset() > input.size()) std::abort();
    return;
  }
  if (rewrite(written) != written) std::abort();
}

void Fuzz(std::string_view input) {
  // The battle's fields again, in the other dialect; a copy, so that kInfo keeps its own.
  records::RecordInfo asRow = BattleStartProto::kInfo;
  asRow.dialect = records::Dialect::Table;
  for (const records::RecordInfo* info : {&UserLoginRes::kInfo, &BattleStartProto::kInfo, &std::as_const(asRow)}) {
    // Clone stands in the path so that a field it loses or changes shows up too.
    CheckRoundTrip(input, [&](std::string_view text) { return Encode(Clone(records::Decode(text, *info))); });
  }
  CheckRoundTrip(input, [](std::string_view text) { return json::Parse(text).ToJson(); });
}

}  // namespace
}  // namespace kest

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  kest::Fuzz({data, size});
  return 0;
}
