/*
 * Runs one TCP connection at a time and queues its frames together with connect and disconnect
 * events for RecvPacket to take. Connect starts the receive loop once it succeeds; the loop, or a
 * failed send, ends in OnDisconnect. Since tasks can resume after Close or a newer Connect, each
 * compares its own token or connection with the current one before it touches shared state.
 */
#include "net/socket.h"

#include "core/debug.h"
#include "engine/io/tcp.h"

namespace kest {

Task<> KTSocket::Connect(std::string host, int hostPort) {
  const auto self = shared_from_this();
  if (!host.empty()) {
    addr = host;
    port = hostPort;
  }
  if (isTryConnect) co_return;
  Close();
  isTryConnect = true;

  const CancellationToken token = attempt.Token();
  try {
    const Ref<TcpSocket> connection = co_await TcpSocket::Connect(host, hostPort, token);
    // Close may have run during the wait. A stale attempt must leave here, in the error branches
    // too, before it changes the flag or queue that a newer attempt now uses.
    token.ThrowIfCancelled();
    socket = connection;
  } catch (const ResolveError&) {
    token.ThrowIfCancelled();
    KeDebug::LogError("Failed to resolve address " + host);
  } catch (const IoError& error) {
    token.ThrowIfCancelled();
    KeDebug::LogError(std::string("Sock Connect error :") + error.what(), Tag);
  }
  isTryConnect = false;
  queue.push_back({socket ? ChannelServerProtocol::OnConnect : ChannelServerProtocol::OnConnectFail});
  if (socket) ReceiveMsg(socket);
}

void KTSocket::Close() {
  isTryConnect = false;
  attempt.Renew();
  // The member is null before the old connection closes, so its receive loop no longer matches and
  // queues no disconnect event.
  if (socket) std::exchange(socket, nullptr)->Close();
}

Task<> KTSocket::SendAsync(KTFrame frame) {
  const auto self = shared_from_this();
  const Ref<TcpSocket> connection = socket;
  if (!connection) co_return KeDebug::LogWarning("Send error, not connected", Tag);
  try {
    co_await connection->Send(frame.Encode());
  } catch (const IoError&) {
    OnDisconnect(connection);
  }
}

std::optional<KTFrame> KTSocket::RecvPacket() {
  if (queue.empty()) return std::nullopt;
  KTFrame oldest = std::move(queue.front());
  queue.pop_front();
  return oldest;
}

Task<> KTSocket::ReceiveMsg(Ref<TcpSocket> connection) {
  const auto self = shared_from_this();
  // One per connection, so half a frame from an old stream never joins the next.
  KTMsgResolver resolver;
  try {
    for (;;) {
      const std::string bytes = co_await connection->Receive();
      if (bytes.empty() || connection != socket) break;
      resolver.Receive(bytes);
      while (auto frame = resolver.Next()) queue.push_back(std::move(*frame));
    }
  } catch (const IoError&) {
    // A reset, or a stream that is no longer frames: both end like a plain close.
  }
  OnDisconnect(connection);
}

void KTSocket::OnDisconnect(const Ref<TcpSocket>& connection) {
  // A failed send and the receive loop can both report one connection; the first clears the
  // member, so the second stops here.
  if (connection != socket) return;
  Close();
  queue.push_back({ChannelServerProtocol::OnDisconnect});
}

}  // namespace kest
