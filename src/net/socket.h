#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/cancellation.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "protocol/core/push_frames.h"

namespace kest {

class TcpSocket;

// The client's end of the push channel. Frames and its own connection events wait in one queue, in order of arrival.
// It is shared, since its tasks keep it alive.
class KTSocket : public std::enable_shared_from_this<KTSocket> {
 public:
  static constexpr std::string_view Tag = "Net";

  // Replaces the connection. While an attempt is running, this only notes the address.
  Task<> Connect(std::string host, int hostPort);
  // True when no new attempt is wanted.
  bool CheckConnect() const { return addr.empty() || port < 1 || socket || isTryConnect; }
  // Also gives up a running attempt. Nothing more is heard of either.
  void Close();

  Task<> SendAsync(KTFrame frame);
  std::optional<KTFrame> RecvPacket();
  void ClearNotiQueue() { queue.clear(); }

 private:
  Task<> ReceiveMsg(Ref<TcpSocket> connection);
  // Queues the event, unless the connection has been replaced.
  void OnDisconnect(const Ref<TcpSocket>& connection);

  std::string addr;
  int port = 0;
  // Null unless connected.
  Ref<TcpSocket> socket;
  bool isTryConnect = false;
  CancellationSource attempt;
  std::deque<KTFrame> queue;
};

}  // namespace kest
