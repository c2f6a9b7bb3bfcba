#include <gmock/gmock.h>

#include "support/expected_errors.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  kest::test::WatchErrors();
  return RUN_ALL_TESTS();
}
