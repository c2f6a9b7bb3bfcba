#include "server/host/http_host.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "server/host/peer_user.h"

namespace kest::server {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kContinue = 100;
constexpr int kTooLong = 413;
constexpr std::size_t kReadAhead = 4096;
constexpr auto kLinger = std::chrono::milliseconds(500);
constexpr std::size_t kMostDropped = 1 << 20;
// How often an answer that waits for room looks whether its reader has taken any of it.
constexpr auto kProgressCheck = std::chrono::milliseconds(100);
// Out of descriptors, the listener stays readable; waiting a little keeps that from spinning a core.
constexpr auto kPauseWhenOutOfDescriptors = std::chrono::milliseconds(50);

// Waits for the socket until the time given, and says whether it is ready.
bool WaitFor(int descriptor, short events, Clock::time_point until) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd polled{descriptor, events, 0};
    const int ready = poll(&polled, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool HasBytes(int descriptor) {
  int waiting = 0;
  return ioctl(descriptor, FIONREAD, &waiting) == 0 && waiting > 0;
}

std::string Address(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return text;
}

// Reads stop at the request's deadline. Writes never block: an answer waits for its reader to make room only while the
// reader goes on taking some of it. While it waits for its client, to send or to read, it tells the host, so that it
// can give way.
class DeadlineStream : public httplib::Stream {
 public:
  using Waiting = std::function<void(bool isWaiting)>;

  DeadlineStream(int descriptor, Clock::time_point deadline, const HttpLimits& limits, Waiting awaitsRequest,
                 Waiting awaitsReader)
      : descriptor_(descriptor),
        deadline_(deadline),
        limits_(limits),
        awaitsRequest_(std::move(awaitsRequest)),
        awaitsReader_(std::move(awaitsReader)) {}

  // Whether the answer was cut short.
  bool HasFailed() const { return hasFailed_; }

  bool is_readable() const override { return start_ != end_ || AwaitRequest(); }
  bool is_writable() const override { return !hasFailed_; }

  ssize_t read(char* bytes, size_t size) override {
    if (start_ == end_) {
      if (!AwaitRequest()) return -1;
      const ssize_t count = recv(descriptor_, buffer_, sizeof buffer_, 0);
      if (count <= 0) return count;
      start_ = 0;
      end_ = static_cast<std::size_t>(count);
    }
    const std::size_t given = std::min(size, end_ - start_);
    std::memcpy(bytes, buffer_ + start_, given);
    start_ += given;
    return static_cast<ssize_t>(given);
  }

  ssize_t write(const char* bytes, size_t size) override {
    while (!hasFailed_) {
      const ssize_t sent = send(descriptor_, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent >= 0) return sent;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) break;
      awaitsReader_(true);
      const bool hasRoom = AwaitRoom();
      awaitsReader_(false);
      if (!hasRoom) break;
    }
    hasFailed_ = true;
    return -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Describe(getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Describe(getsockname, ip, port); }
  socket_t socket() const override { return descriptor_; }

 private:
  bool AwaitRequest() const {
    awaitsRequest_(true);
    const bool isReady = WaitFor(descriptor_, POLLIN, deadline_);
    awaitsRequest_(false);
    return isReady;
  }

  // Waits for room in the socket for as long as its reader goes on taking what was sent. The system reports room only
  // once a large part of what it holds is gone, which a slow reader may take longer than a stall to free; what it still
  // holds shrinks, though, as the reader's end acknowledges each part that the reader made room for.
  bool AwaitRoom() const {
    auto takenAt = Clock::now();
    int held = Unacknowledged();
    for (;;) {
      const auto givesUp = takenAt + limits_.stallTimeout;
      if (WaitFor(descriptor_, POLLOUT, std::min(givesUp, Clock::now() + kProgressCheck))) return true;
      const int left = Unacknowledged();
      if (left < held) {
        takenAt = Clock::now();
      } else if (Clock::now() >= givesUp) {
        return false;
      }
      held = left;
    }
  }

  int Unacknowledged() const {
    int bytes = 0;
    return ioctl(descriptor_, SIOCOUTQ, &bytes) == 0 ? bytes : 0;
  }

  void Describe(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (name(descriptor_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return;
    ip = Address(address);
    port = ntohs(address.sin_port);
  }

  int descriptor_;
  Clock::time_point deadline_;
  const HttpLimits& limits_;
  Waiting awaitsRequest_;
  Waiting awaitsReader_;
  bool hasFailed_ = false;
  char buffer_[kReadAhead];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// Closing with unread bytes would reset the connection, and the client could lose the answer before reading it; so what
// else it sends is read and dropped for a short while, up to a bound.
void Linger(int descriptor) {
  shutdown(descriptor, SHUT_WR);
  const auto until = Clock::now() + kLinger;
  char bytes[kReadAhead];
  for (std::size_t dropped = 0; dropped < kMostDropped && WaitFor(descriptor, POLLIN, until);) {
    const ssize_t count = recv(descriptor, bytes, sizeof bytes, 0);
    if (count <= 0) return;
    dropped += static_cast<std::size_t>(count);
  }
}

bool DeclaresTooLong(const httplib::Request& request, std::size_t cap) {
  if (!request.has_header("Content-Length")) return false;
  const std::string declared = request.get_header_value("Content-Length");
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
  return error != std::errc{} || end != declared.data() + declared.size() || length > cap;
}

bool ExpectsBody(const httplib::Request& request) {
  return request.has_header("Transfer-Encoding") ||
         (request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0");
}

// The connection that this thread serves, for the handlers to tell when its request has come whole.
thread_local int tServed = -1;

}  // namespace

HttpHost::HttpHost(HttpLimits limits) : limits_(limits) {
  set_payload_max_length(limits_.maxBodySize);
  // A declared length over the cap is refused before a byte of the body is read.
  set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (!ExpectsBody(request)) Finished();
    if (!DeclaresTooLong(request, limits_.maxBodySize)) return HandlerResponse::Unhandled;
    response.status = kTooLong;
    return HandlerResponse::Handled;
  });
  // The interim 100 is only returned: set on the response, it would stand as the final status of a route that sets
  // none.
  set_expect_100_continue_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (!DeclaresTooLong(request, limits_.maxBodySize)) return kContinue;
    response.status = kTooLong;
    return response.status;
  });
}

HttpHost::~HttpHost() { Stop(); }

void HttpHost::PostWithBody(const std::string& pattern, BodyHandler handler) {
  Post(pattern, [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                     const httplib::ContentReader& read) {
    // Chunked and unframed bodies have no length to check beforehand, so they are read up to the cap.
    std::string body;
    bool isTooLong = false;
    const bool isRead = read([&](const char* bytes, std::size_t size) {
      isTooLong = body.size() + size > limits_.maxBodySize;
      if (!isTooLong) body.append(bytes, size);
      return !isTooLong;
    });
    if (!isRead) {
      response.status = isTooLong ? kTooLong : 400;
      return;
    }
    Finished();
    handler(request, body, response);
  });
}

int HttpHost::Listen(const std::string& host, int port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Only spares the port's TIME_WAIT: two servers never share it.
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port))};
  socklen_t size = sizeof address;
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, SOMAXCONN) != 0) {
    close(std::exchange(listener_, -1));
    throw IoError(Format("cannot listen on port {0}", port));
  }
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  // cpp-httplib streams an answer from a content provider only while it takes itself to be listening.
  svr_sock_ = listener_;
  acceptor_ = std::thread([this] { AcceptAll(); });
  return ntohs(address.sin_port);
}

void HttpHost::Stop() {
  std::unique_lock lock(mutex_);
  if (stopping_ || listener_ < 0) return;
  stopping_ = true;
  svr_sock_ = INVALID_SOCKET;
  shutdown(listener_, SHUT_RDWR);
  for (const int descriptor : open_) shutdown(descriptor, SHUT_RDWR);
  arrived_.notify_all();
  room_.notify_all();
  lock.unlock();
  acceptor_.join();
  // No thread is started once the acceptor has ended.
  for (std::thread& server : servers_) server.join();
  servers_.clear();
  close(std::exchange(listener_, -1));
}

int HttpHost::OpenConnections() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(open_.size());
}

void HttpHost::AcceptAll() {
  for (;;) {
    WaitForRoom();
    const int descriptor = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // Another user of the machine is closed on before anything of hers is read, and takes no place.
    if (descriptor >= 0 && !PeerUser::IsOwn(descriptor)) {
      close(descriptor);
      continue;
    }
    const std::lock_guard lock(mutex_);
    if (stopping_) {
      if (descriptor >= 0) close(descriptor);
      return;
    }
    if (descriptor < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        std::this_thread::sleep_for(kPauseWhenOutOfDescriptors);
      continue;
    }
    // Only when the one that was to give way has just been heard from.
    if (IsFull() && !MakeRoom()) {
      close(descriptor);
      continue;
    }
    const int on = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (limits_.sendBuffer > 0)
      setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &limits_.sendBuffer, sizeof limits_.sendBuffer);
    open_.insert(descriptor);
    unfinished_.push_back({descriptor, Clock::now()});
    waiting_.push_back(descriptor);
    // Every waiting connection has a thread of its own to take it, so none waits on another's request.
    if (std::ssize(waiting_) > idle_) {
      ++idle_;
      servers_.emplace_back([this] { ServeAll(); });
    }
    arrived_.notify_one();
  }
}

void HttpHost::ServeAll() {
  std::unique_lock lock(mutex_);
  for (;;) {
    arrived_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    // Those accepted before the stop are still served, and end at once, since their sockets are shut.
    if (waiting_.empty()) return;
    const int descriptor = waiting_.front();
    waiting_.pop_front();
    --idle_;
    lock.unlock();
    Serve(descriptor);
    lock.lock();
    ++idle_;
  }
}

bool HttpHost::IsFull() const { return std::ssize(open_) - std::ssize(dropped_) >= limits_.maxConnections; }

// With every place taken, a new connection waits to be accepted until one ends, or one that has not sent its request
// or read its answer within its grace can give way; so a program that holds connections, however fast it opens them,
// whatever it trickles into them and however little it reads, keeps nobody out, and each connection has its grace.
void HttpHost::WaitForRoom() {
  std::unique_lock lock(mutex_);
  while (!stopping_ && IsFull()) {
    const std::optional<GivingWay> next = NextToGiveWay();
    if (next && next->due <= Clock::now()) return;
    if (next) {
      room_.wait_until(lock, next->due);
    } else {
      room_.wait(lock);
    }
  }
}

std::optional<HttpHost::GivingWay> HttpHost::NextToGiveWay() const {
  std::optional<GivingWay> next;
  // Bytes that its thread has yet to read may be the rest of its request, and a thread that is busy with what it read
  // is slow itself.
  const auto request = std::ranges::find_if(
      unfinished_, [](const Unfinished& each) { return !each.isBusy && !HasBytes(each.descriptor); });
  if (request != unfinished_.end()) next = {request->descriptor, request->since + limits_.requestGrace};
  for (const auto& [descriptor, since] : unread_) {
    if (!next || since + limits_.readGrace < next->due) next = {descriptor, since + limits_.readGrace};
  }
  return next;
}

bool HttpHost::MakeRoom() {
  const std::optional<GivingWay> next = NextToGiveWay();
  if (!next || next->due > Clock::now()) return false;
  dropped_.insert(next->descriptor);
  // A waiting answer's thread wakes to find its connection shut.
  shutdown(next->descriptor, SHUT_RDWR);
  std::erase_if(unfinished_, [&](const Unfinished& each) { return each.descriptor == next->descriptor; });
  unread_.erase(next->descriptor);
  return true;
}

void HttpHost::Finished() {
  const std::lock_guard lock(mutex_);
  std::erase_if(unfinished_, [](const Unfinished& each) { return each.descriptor == tServed; });
}

void HttpHost::AwaitsRequest(int descriptor, bool isWaiting) {
  {
    const std::lock_guard lock(mutex_);
    const auto found = std::ranges::find(unfinished_, descriptor, &Unfinished::descriptor);
    if (found == unfinished_.end()) return;
    found->isBusy = !isWaiting;
  }
  if (isWaiting) room_.notify_all();
}

void HttpHost::AwaitsReader(int descriptor, bool isWaiting) {
  {
    const std::lock_guard lock(mutex_);
    if (!isWaiting) {
      unread_.erase(descriptor);
      return;
    }
    // One dropped already stays out.
    if (!dropped_.contains(descriptor)) unread_.emplace(descriptor, Clock::now());
  }
  // A new connection waiting for room may now have one to take its place.
  room_.notify_all();
}

void HttpHost::Serve(int descriptor) {
  AwaitsRequest(descriptor, false);
  DeadlineStream stream(
      descriptor, Clock::now() + limits_.requestDeadline, limits_,
      [this, descriptor](bool isWaiting) { AwaitsRequest(descriptor, isWaiting); },
      [this, descriptor](bool isWaiting) { AwaitsReader(descriptor, isWaiting); });
  tServed = descriptor;
  bool closed = false;
  try {
    process_request(stream, true, closed, nullptr);
  } catch (const std::exception&) {
    // A handler's own failures are answered inside; this is a connection that broke mid-way.
  }
  tServed = -1;
  if (stream.HasFailed()) {
    // The answer is lost anyway: a reset frees at once what of it the system still holds.
    const linger reset{.l_onoff = 1, .l_linger = 0};
    setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  } else {
    Linger(descriptor);
  }
  {
    // Out of the lists before it is closed, so that its number, once reused, is not taken for it.
    const std::lock_guard lock(mutex_);
    open_.erase(descriptor);
    dropped_.erase(descriptor);
    std::erase_if(unfinished_, [&](const Unfinished& each) { return each.descriptor == descriptor; });
    unread_.erase(descriptor);
  }
  room_.notify_one();
  close(descriptor);
}

}  // namespace kest::server
