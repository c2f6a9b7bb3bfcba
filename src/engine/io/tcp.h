#pragma once

#include <memory>
#include <string>

#include "engine/async/cancellation.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "engine/io/files.h"

namespace kest {

// The host has no address.
class ResolveError : public IoError {
 public:
  using IoError::IoError;
};

// One TCP connection with keep-alive on, used from the main thread. Its tasks fail with IoError, and keep it open while
// they wait: call Close to end them.
class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
 public:
  // To the host's first IPv4 address, or else its first IPv6 address.
  static Task<Ref<TcpSocket>> Connect(std::string host, int port, CancellationToken token = {});

  // Takes over a non-blocking socket.
  explicit TcpSocket(int descriptor) : descriptor_(descriptor) {}
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Ends when the system has taken the bytes. Sends go out in the order of the calls.
  Task<> Send(std::string bytes);
  // The next bytes to arrive, never before the next frame; none once either side has closed.
  Task<std::string> Receive();
  void Close();

  // Whether bytes have come to a socket that waits to read them, or its peer has closed, and the main loop has yet to
  // be told. Safe on any thread.
  static bool HasUnheardBytes();

 private:
  Task<> WaitUntilReady(short events);

  int descriptor_;
  bool closed_ = false;
  std::string unsent_;
};

}  // namespace kest
