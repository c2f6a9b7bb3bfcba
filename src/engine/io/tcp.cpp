/*
 * Opens TCP connections and moves bytes over them while the main thread stays free. Connect looks
 * the host up on a worker and starts a non-blocking connect; Send waits only when the system takes
 * no more bytes, Receive before each read. Those waits go through WaitUntilReady, whose thread
 * polls the socket and posts to the main loop, where the task goes on. Waits for reading are also
 * listed under a mutex for HasUnheardBytes.
 */
#include "engine/io/tcp.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/async/main_loop.h"
#include "engine/async/worker.h"
#include "engine/text/format.h"

namespace kest {
namespace {

constexpr std::size_t kReceiveSize = 64 << 10;

struct Address {
  sockaddr_storage storage;
  socklen_t size;
};

// The sockets whose waiting threads have not posted yet.
struct Listening {
  std::mutex mutex;
  std::vector<int> descriptors;
};

Listening& TheListening() {
  [[clang::no_destroy]] static Listening listening;
  return listening;
}

[[noreturn]] void Fail(int error) { throw IoError(std::generic_category().message(error)); }

Address Resolve(const std::string& host, int port) {
  if (port < 1 || port > UINT16_MAX) throw IoError(Format("{0} is not a port", port));
  const addrinfo hints{.ai_socktype = SOCK_STREAM};
  addrinfo* found = nullptr;
  const int error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (error != 0) throw ResolveError(Format("{0}: {1}", host, gai_strerror(error)));
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);

  // The hints name no family, so the list can mix both kinds; without an IPv4 entry its first one
  // serves.
  const addrinfo* chosen = found;
  while (chosen && chosen->ai_family != AF_INET) chosen = chosen->ai_next;
  if (!chosen) chosen = found;
  Address address{.size = chosen->ai_addrlen};
  std::memcpy(&address.storage, chosen->ai_addr, address.size);
  return address;
}

}  // namespace

Task<Ref<TcpSocket>> TcpSocket::Connect(std::string host, int port, CancellationToken token) {
  const Address address = co_await RunOnWorker([host, port] { return Resolve(host, port); });
  token.ThrowIfCancelled();

  const int descriptor = socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0) Fail(errno);
  // Owns the descriptor from here on, so that each throw below closes it.
  const auto connection = MakeRef<TcpSocket>(descriptor);
  const int on = 1;
  setsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  const auto* target = reinterpret_cast<const sockaddr*>(&address.storage);
  if (connect(descriptor, target, address.size) != 0 && errno != EINPROGRESS) Fail(errno);

  CompositeDisposable registration;
  registration.Add(token.Register([connection] { connection->Close(); }));
  // A connect in progress makes the socket writable once it has succeeded or failed; SO_ERROR then
  // tells which.
  co_await connection->WaitUntilReady(POLLOUT);
  // Cancelling closes the socket and so ends the wait. Checked before SO_ERROR, so that it counts
  // as a cancellation and not as a failed connection.
  token.ThrowIfCancelled();

  int error = 0;
  socklen_t size = sizeof error;
  getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size);
  if (error != 0) Fail(error);
  co_return connection;
}

TcpSocket::~TcpSocket() { close(descriptor_); }

Task<> TcpSocket::Send(std::string bytes) {
  const auto self = shared_from_this();
  // Added before the first wait, which keeps the bytes of overlapping sends in order. Whichever
  // task wakes first sends for all: with "ab" held back and "cd" added, a call that takes three
  // bytes leaves "d".
  unsent_ += bytes;
  while (!unsent_.empty()) {
    const ssize_t count = send(descriptor_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
    if (count >= 0) {
      unsent_.erase(0, count);
    } else if (errno == EAGAIN) {
      co_await WaitUntilReady(POLLOUT);
    } else {
      Fail(errno);
    }
  }
}

Task<std::string> TcpSocket::Receive() {
  const auto self = shared_from_this();
  while (true) {
    co_await WaitUntilReady(POLLIN);
    if (closed_) co_return "";
    std::string bytes(kReceiveSize, '\0');
    const ssize_t count = recv(descriptor_, bytes.data(), bytes.size(), 0);
    // Zero bytes mean that the peer has closed, and give the empty string. EAGAIN means that there
    // was nothing to read after all, so the loop waits again.
    if (count >= 0) co_return bytes.substr(0, count);
    if (errno != EAGAIN) Fail(errno);
  }
}

// Shutting down wakes the waiting threads. The descriptor stays ours until they are gone.
void TcpSocket::Close() {
  closed_ = true;
  shutdown(descriptor_, SHUT_RDWR);
}

bool TcpSocket::HasUnheardBytes() {
  std::vector<pollfd> waiting;
  {
    const std::scoped_lock lock(TheListening().mutex);
    for (const int descriptor : TheListening().descriptors) waiting.push_back({descriptor, POLLIN});
  }
  if (waiting.empty()) return false;
  return poll(waiting.data(), waiting.size(), 0) > 0;
}

// Only the waiting happens on another thread.
Task<> TcpSocket::WaitUntilReady(short events) {
  // Declared before the thread and so released after it is joined: the descriptor cannot be closed
  // while poll uses it.
  const auto self = shared_from_this();
  const auto ready = std::make_shared<CompletionSource<>>();
  // A peer may stay silent for good, so waiting to hear from it must not hold up simulated time.
  std::optional<BackgroundWork> work;
  const bool listens = events == POLLIN;
  if (!listens) work.emplace();
  if (listens) {
    const std::scoped_lock lock(TheListening().mutex);
    TheListening().descriptors.push_back(descriptor_);
  }

  const std::jthread waiter(
      [descriptor = descriptor_, events, listens, weak = std::weak_ptr(ready)](std::stop_token stop) {
        {
          // The task was dropped in mid-wait, as happens when the main loop shuts down.
          const std::stop_callback abandon(stop, [descriptor] { shutdown(descriptor, SHUT_RDWR); });
          // The inner scope removes the stop callback before posting. The jthread requests a stop
          // whenever it is destroyed, after a normal wait too, and a callback still in place would
          // then shut down a working socket.
          pollfd wanted{descriptor, events};
          while (poll(&wanted, 1, -1) < 0 && errno == EINTR) continue;
        }
        MainLoop::Post([weak] {
          if (const auto source = weak.lock()) source->SetResult();
        });
        // Only once posted, so that the bytes are never unheard and untold at once.
        if (!listens) return;
        const std::scoped_lock lock(TheListening().mutex);
        auto& descriptors = TheListening().descriptors;
        // Takes out one entry only, so that another wait on the same socket stays listed.
        descriptors.erase(std::ranges::find(descriptors, descriptor));
      });
  co_await ready->GetTask();
}

}  // namespace kest
