#include "support/disk_room.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/new_player.h"

// The game on a disk that has no room left for the server's saves: she is told so in words, and plays on where that
// can be done without saving.
namespace kest {
namespace {

// A game of either start, with the disk's room under the test's hand.
template <class Start>
class WithDiskRoom : public Start {
 protected:
  test::DiskRoom room;
};

using NoRoomForANewAccount = WithDiskRoom<test::NewPlayer>;
using NoRoomForALogin = WithDiskRoom<test::GameTest>;

// Her account cannot be made: the box says why, and once there is room the same tap makes it.
TEST_F(NoRoomForANewAccount, TheBoxSaysTheDiskIsFullAndTheAccountIsMadeOnceThereIsRoom) {
  GetToJob();
  room.Limit(0);
  test::ExpectError("cannot make the account");
  test::AllowError("UserRegisterReq");
  Tap("m_uiJob/OnBtnConfirm");
  WaitForText("There is no room left on this device's disk");
  room.Lift();
  Tap("Com_Msg_OkOnly/Ok");
  Tap("m_uiJob/OnBtnConfirm");
  WaitForMain();
}

// Her login, which cannot be saved, still takes her to the lobby, which tells her that the disk is full.
TEST_F(NoRoomForALogin, TheLobbyOpensAndSaysTheDiskIsFull) {
  Login();
  room.Limit(0);
  test::ExpectError("waits");
  // The world's talk cannot be kept either.
  test::AllowError("a tick failed");
  Restart();
  WaitForText("no room left on this device's disk");
}

}  // namespace
}  // namespace kest
