#include "engine/io/session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace kest {
namespace {

constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* kNoBus = "disabled:";

}  // namespace

void UseOnlyARunningSessionBus() {
  if (std::getenv(kAddress)) return;
  // Where a desktop's user session runs its bus, the library would find it there by itself.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  const std::filesystem::path bus = runtime && runtime[0] == '/' ? std::filesystem::path(runtime) / "bus" : "";
  const bool running = !bus.empty() && std::filesystem::is_socket(bus, error);
  setenv(kAddress, running ? ("unix:path=" + bus.string()).c_str() : kNoBus, /*overwrite=*/0);
}

void LeaveTheSessionBusAlone() {
  // Set only when it changes: another thread may be reading the environment.
  if (const char* address = std::getenv(kAddress); address && std::string_view(address) == kNoBus) return;
  setenv(kAddress, kNoBus, /*overwrite=*/1);
}

}  // namespace kest
