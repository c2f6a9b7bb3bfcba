// Any text must evaluate without throwing, as anything another player types can reach the engine.

#include "tables/blackboard/blackboard.h"
#include "tables/blackboard/library_objects.h"
#include "tables/blackboard/operators.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kest;
  const std::string_view expr(reinterpret_cast<const char*>(data), size);

  const auto bag = MakeRef<BDictionaryObject>();
  // At the top of its range, so that adding to it meets overflow.
  bag->SetProperty("gold", MakeRef<LongValue>(INT64_MAX));
  bag->SetProperty("key", MakeRef<StringValue>("gold"));
  Blackboard board;
  board.SetStaticVar("Bag", bag);
  board.SetStaticVar("Logic", MakeRef<BLogicObject>());
  board.SetStaticVar("Math", MakeRef<BMathObject>());
  // One of several kinds each, with a float beyond every integer type and a null.
  const BValue args[] = {MakeRef<IntValue>(7), MakeRef<StringValue>("gold"), MakeRef<FloatValue>(1e30f), Const::True(),
                         nullptr};

  board.Fill(expr, args);
  // The length picks the type, so an input repeats its own run: 20 bytes ask for type 2.
  board.GetValueFromExpr(expr, static_cast<BType>(size % 9), args);
  std::string error;
  // Indexes 0 to 3 only, which leaves the null out.
  Operators::AddVarNumber(board, expr, args[size % 4], -1, "fuzz", error);
  return 0;
}
