#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/singleton_manager.h"
#include "engine/records/codec.h"
#include "protocol/fwd.h"

namespace kest {

class KTSocket;

// Stays connected to the push server for a session, and hands out one push a frame.
class KTChannelSocket : public KeSingletonManager<KTChannelSocket> {
 public:
  static constexpr double kReconnectSeconds = 5;

  // Replaces the handler of that id, for the whole process. A push without one is dropped, as is a `null` body.
  template <records::Record Noti>
  static void SetHandler(ChannelServerProtocol id, void (*handler)(const Noti&)) {
    SetRawHandler(id, [handler](std::string_view body) {
      if (const Ref<Noti> noti = records::Decode<Noti>(body)) handler(*noti);
    });
  }

  void ConnStart(std::string addr, int port);
  // Drops what has arrived and is not handled yet.
  void ClearNoti();

  void OnUnloadGame() override;

 protected:
  void Initialize() override;
  void OnDestroy() override;

 private:
  static void SetRawHandler(ChannelServerProtocol id, std::function<void(std::string_view)> handler);

  void Update() override;
  Routine MakeConnection(std::string addr, int port);
  void OnConnect();

  std::shared_ptr<KTSocket> socket;
};

}  // namespace kest
