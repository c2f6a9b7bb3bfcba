#include "server/host/push_server.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "engine/io/files.h"
#include "engine/records/codec.h"
#include "server/host/peer_user.h"

namespace kest::server {
namespace {

constexpr std::size_t kMaxWaitingBytes = 64 << 10;
// The client logs in as soon as it connects.
constexpr auto kLoginTime = std::chrono::seconds(3);
// One client holds one connection, and its account no more, since its newest login displaces the older; the rest
// cover other accounts and connections yet to log in. With all places taken, a connection that has not logged in
// within this grace gives way to the next, whatever it sent; the client logs in as soon as its connection is made.
// With every place logged in, one more is let in to log in.
constexpr std::size_t kMaxConnections = 32;
constexpr auto kLoginGrace = std::chrono::milliseconds(250);
// Beyond this many accounts heard from, those without a connection are forgotten.
constexpr std::size_t kMostHeard = 256;
// Out of descriptors, the listener stays readable; waiting a little keeps that from spinning a core.
constexpr int kPauseWhenOutOfDescriptorsMs = 50;

// A client that stops reading loses its connection, rather than stall the game: a push is sent while the game's lock
// is held, so it never waits. A client that reads has room for a great many.
void Write(int descriptor, std::string_view bytes) {
  if (send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != std::ssize(bytes))
    shutdown(descriptor, SHUT_RDWR);
}

}  // namespace

PushServer::PushServer() : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, SOMAXCONN) != 0) {
    close(listener_);
    throw IoError("cannot open the push port");
  }
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
}

PushServer::~PushServer() {
  Stop();
  for (const Connection& connection : connections_) close(connection.descriptor);
  close(listener_);
}

void PushServer::Start(LoginCheck accepts) {
  thread_ = std::thread([this, accepts = std::move(accepts)] { Serve(accepts); });
}

void PushServer::Stop() {
  shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
}

void PushServer::Send(const std::string& token, const KTFrame& push) {
  if (token.empty()) return;
  const std::lock_guard lock(mutex_);
  const auto newest = std::ranges::find(connections_.rbegin(), connections_.rend(), token, &Connection::token);
  if (newest != connections_.rend() && !newest->isOpening) return Write(newest->descriptor, push.Encode());
  if (waiting_[token].size() < kMaxWaitingBytes) waiting_[token] += push.Encode();
}

void PushServer::Heard(const std::string& account) {
  const std::lock_guard lock(mutex_);
  heard_[account] = std::chrono::steady_clock::now();
  if (heard_.size() <= kMostHeard) return;
  std::erase_if(heard_, [this](const auto& entry) {
    return std::ranges::find(connections_, entry.first, &Connection::holder) == connections_.end();
  });
}

bool PushServer::HasPushesInFlight() const {
  const std::lock_guard lock(mutex_);
  return std::ranges::any_of(connections_, [](const Connection& connection) {
    // Sent bytes stay unacknowledged until the other end has them.
    int unacknowledged = 0;
    return ioctl(connection.descriptor, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0;
  });
}

int PushServer::ConnectionCount() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(connections_.size());
}

int PushServer::ChannelCount() const {
  const std::lock_guard lock(mutex_);
  return std::ranges::count_if(
      connections_, [](const Connection& connection) { return connection.IsLoggedIn() && !connection.isOpening; });
}

void PushServer::DropConnections() {
  const std::lock_guard lock(mutex_);
  for (Connection& connection : connections_) {
    shutdown(connection.descriptor, SHUT_RDWR);
    connection.token.clear();
  }
}

void PushServer::Serve(const LoginCheck& accepts) {
  for (;;) {
    int timeout = DropLate();
    // With every place taken, a new connection waits to be accepted until one may give way.
    const int room = MillisecondsToRoom();
    if (room > 0 && (timeout < 0 || room < timeout)) timeout = room;
    std::vector<pollfd> watched{{listener_, static_cast<short>(room == 0 ? POLLIN : 0)}};
    for (const Connection& connection : connections_) watched.push_back({connection.descriptor, POLLIN});
    if (poll(watched.data(), watched.size(), timeout) < 0) continue;
    if (watched.front().revents & POLLHUP) return;

    auto next = connections_.begin();
    for (const pollfd& polled : std::span(watched).subspan(1)) {
      const auto connection = next++;
      if (polled.revents == 0 || Read(*connection, accepts)) continue;
      const std::lock_guard lock(mutex_);
      close(connection->descriptor);
      connections_.erase(connection);
    }
    if (watched.front().revents != 0) Accept();
  }
}

int PushServer::DropLate() {
  const auto now = std::chrono::steady_clock::now();
  const std::lock_guard lock(mutex_);
  std::optional<std::chrono::steady_clock::time_point> next;
  for (auto connection = connections_.begin(); connection != connections_.end();) {
    if (connection->IsLoggedIn()) {
      ++connection;
    } else if (connection->loginDeadline <= now) {
      close(connection->descriptor);
      connection = connections_.erase(connection);
    } else {
      next = std::min(next.value_or(connection->loginDeadline), connection->loginDeadline);
      ++connection;
    }
  }
  if (!next) return -1;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next - now).count());
}

void PushServer::Accept() {
  const int descriptor = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (descriptor < 0) {
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
      poll(nullptr, 0, kPauseWhenOutOfDescriptorsMs);
    return;
  }
  if (!PeerUser::IsOwn(descriptor)) {
    close(descriptor);
    return;
  }
  const std::lock_guard lock(mutex_);
  if (connections_.size() >= kMaxConnections && !MakeRoom()) {
    close(descriptor);
    return;
  }
  const int on = 1;
  setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  connections_.push_back({descriptor, std::chrono::steady_clock::now() + kLoginTime});
}

// A program that only holds connections open, or trickles bytes into them, would otherwise keep the game's own out;
// each connection has its grace to log in, however fast such a program opens them. Bytes not yet read may be the rest
// of a login.
std::list<PushServer::Connection>::iterator PushServer::Evictable() {
  return std::ranges::find_if(connections_, [](const Connection& connection) {
    int waiting = 0;
    return !connection.IsLoggedIn() && ioctl(connection.descriptor, FIONREAD, &waiting) == 0 && waiting == 0;
  });
}

int PushServer::MillisecondsToRoom() {
  if (connections_.size() < kMaxConnections) return 0;
  // The newcomer logs in in a place of its own, and a channel gives way to it then.
  if (std::ranges::all_of(connections_, &Connection::IsLoggedIn)) return 0;
  const auto oldest = Evictable();
  if (oldest == connections_.end()) return -1;
  const auto due = oldest->loginDeadline - kLoginTime + kLoginGrace;
  return static_cast<int>(std::max<std::int64_t>(
      0, std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()).count()));
}

bool PushServer::MakeRoom() {
  if (MillisecondsToRoom() != 0) return false;
  const auto oldest = Evictable();
  if (oldest == connections_.end()) return true;
  close(oldest->descriptor);
  connections_.erase(oldest);
  return true;
}

bool PushServer::Read(Connection& connection, const LoginCheck& accepts) try {
  char bytes[4096];
  const ssize_t count = recv(connection.descriptor, bytes, sizeof bytes, 0);
  if (count <= 0) return false;
  connection.resolver.Receive({bytes, static_cast<std::size_t>(count)});

  while (const auto frame = connection.resolver.Next()) {
    if (frame->id != ChannelServerProtocol::NOTI_LOGIN_REQ_ID) return false;
    const auto login = records::Decode<NotiLoginReq>(frame->bytes);
    {
      // What the game pushes while it accepts the login goes after the welcome, and to this connection.
      const std::lock_guard lock(mutex_);
      connection.token = login->token;
      connection.isOpening = true;
    }
    const std::optional<std::string> holder = accepts(*login);
    if (!holder) return false;

    const std::lock_guard lock(mutex_);
    connection.holder = *holder;
    Displace(connection);
    connection.isOpening = false;
    GiveWayTo(connection);
    const KTFrame welcome{ChannelServerProtocol::NOTI_LOGIN_RES_ID, records::Encode(NotiLoginRes{})};
    Write(connection.descriptor, welcome.Encode() + waiting_[connection.token]);
    waiting_.erase(connection.token);
  }
  return true;
} catch (const std::exception&) {
  return false;
}

void PushServer::Displace(const Connection& newest) {
  for (Connection& older : connections_) {
    if (&older != &newest && older.holder == newest.holder && older.IsLoggedIn()) Release(older);
  }
}

void PushServer::GiveWayTo(const Connection& newest) {
  const auto loggedIn = static_cast<std::size_t>(std::ranges::count_if(connections_, &Connection::IsLoggedIn));
  if (loggedIn <= kMaxConnections) return;
  Connection* quietest = nullptr;
  for (Connection& other : connections_) {
    if (&other == &newest || !other.IsLoggedIn()) continue;
    if (!quietest || HeardAt(other.holder) < HeardAt(quietest->holder)) quietest = &other;
  }
  if (quietest) Release(*quietest);
}

void PushServer::Release(Connection& connection) {
  shutdown(connection.descriptor, SHUT_RDWR);
  connection.token.clear();
  connection.holder.clear();
  connection.loginDeadline = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point PushServer::HeardAt(const std::string& account) const {
  const auto found = heard_.find(account);
  return found != heard_.end() ? found->second : std::chrono::steady_clock::time_point::min();
}

}  // namespace kest::server
