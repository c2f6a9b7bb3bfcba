/*
 * Spins the event wheel for lanterns and then for diamonds, and checks the prize, the cost and the
 * refusals outside its time; SetUp first moves the clock to where the wheel is open.
 */
#include "protocol/shop_event/roulette.h"
#include "protocol/core/login.h"
#include "server/server_rules/events.h"
#include "support/server_test.h"
#include "tables/catalogue/mission_rows.h"

namespace kest::test {
namespace {

using server::Call;

constexpr int kWheel = 1;
constexpr int kLantern = 70;

class ServerRoulette : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    // Moves to the next multiple of the event cycle and half a day beyond, so the outcome does not
    // depend on where in a cycle the clock started.
    const std::int64_t now = Game().Read([](Call& call) { return call.now; });
    PassSeconds(server::kEventCycleSeconds - now % server::kEventCycleSeconds + server::kSecondsPerDay / 2);
  }
  // Sets the count outright and adds the material's record if the account has none.
  void SetLanterns(int count) {
    Game().Edit(
        [&](Call& call) { FindOrAdd(call.account.materials, &MaterialProto::material_id, kLantern)->count = count; });
  }
};

TEST_F(ServerRoulette, ASpinWinsAPrizeOfTheWheelForLanternsOrDiamonds) {
  const auto wheel = Tables().Roulette()[kWheel];
  // Exactly one spin's worth, so the second spin below must fail for want of lanterns.
  SetLanterns(wheel->ReqVal);
  const auto spun = Ok(EventRoulettePickReq{.roulette_id = kWheel});
  const auto prize = Tables().RewardRoulette()[spun->reward_id];
  ASSERT_TRUE(prize);
  EXPECT_EQ(prize->EventRoulette, kWheel);
  EXPECT_FALSE(spun->item_change_list.empty());
  EXPECT_EQ(Send(EventRoulettePickReq{.roulette_id = kWheel}).result, KTResult::NeedMaterial);

  const int dia = Relogin()->user_info->dia_free;
  Ok(EventRoulettePickReq{.roulette_id = kWheel, .use_dia = true});
  EXPECT_EQ(Relogin()->user_info->dia_free, dia - wheel->ReqDia);
  EXPECT_EQ(Send(EventRoulettePickReq{.roulette_id = 2}).result, KTResult::BadTime);

  // From half a day into the run, a whole run's length leads half a day past its end. Asking with
  // diamonds rules out missing lanterns as the cause.
  PassSeconds(server::kEventRunSeconds);
  EXPECT_EQ(Send(EventRoulettePickReq{.roulette_id = kWheel, .use_dia = true}).result, KTResult::BadTime);
}

}  // namespace
}  // namespace kest::test
