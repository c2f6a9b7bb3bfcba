#include "support/loopback_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest::test {
namespace {

// Reading byte by byte stops right after the blank line, so the body is still in the socket for
// the read that Content-Length sizes. A peer that closes earlier gives nullopt.
std::optional<LoopbackServer::Request> ReadRequest(TcpServer::Peer peer) {
  std::string head;
  while (!head.ends_with("\r\n\r\n")) {
    const std::string byte = peer.Read(1);
    if (byte.empty()) return std::nullopt;
    head += byte;
  }
  const List<std::string> lines = Split(head, "\r\n", EmptyParts::Drop);
  const List<std::string> words = Split(lines[0], ' ');
  LoopbackServer::Request request{.method = words[0], .path = words[1]};
  for (int i = 1; i < lines.Count(); ++i) {
    const std::size_t colon = lines[i].find(':');
    request.headers.emplace_back(lines[i].substr(0, colon), Trim(lines[i].substr(colon + 1)));
  }
  request.body = peer.Read(std::stoi(request.Header("Content-Length").value_or("0")));
  return request;
}

}  // namespace

std::string TcpServer::Peer::Read(std::size_t count) const {
  if (count == 0) return {};
  std::string bytes(count, '\0');
  bytes.resize(std::max<ssize_t>(0, recv(descriptor_, bytes.data(), count, MSG_WAITALL)));
  return bytes;
}

void TcpServer::Peer::Write(std::string_view bytes) const {
  send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

TcpServer::TcpServer(std::function<void(Peer)> serve) : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  // The port stays 0, so the system picks a free one, and getsockname writes it back into address.
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t size = sizeof address;
  if (bind(listener_, generic, size) || listen(listener_, SOMAXCONN) || getsockname(listener_, generic, &size)) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this, serve] {
    for (int descriptor; (descriptor = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      ++accepted_;
      connections_.emplace_back(descriptor, [serve, descriptor] {
        serve(Peer(descriptor));
        // Only shut down: the number stays taken until the destructor closes it, so it cannot name
        // another file before then.
        shutdown(descriptor, SHUT_RDWR);
      });
    }
  });
}

TcpServer::~TcpServer() {
  shutdown(listener_, SHUT_RDWR);
  // The acceptor appends to connections_, so it must have ended before the loop walks them.
  acceptor_.join();
  close(listener_);
  for (auto& [descriptor, thread] : connections_) {
    shutdown(descriptor, SHUT_RDWR);
    thread.join();
    close(descriptor);
  }
}

LoopbackServer::LoopbackServer() : tcp_([this](TcpServer::Peer peer) { Serve(peer); }) {}

// Held replies must go first, as destroying tcp_ joins the threads that wait on them.
LoopbackServer::~LoopbackServer() { Release(); }

std::string LoopbackServer::Url(std::string_view path) const {
  return Format("http://127.0.0.1:{0}{1}", tcp_.Port(), path);
}

void LoopbackServer::Script(const std::string& path, std::vector<Reply> replies) {
  Handle(path, [replies = std::move(replies), next = std::size_t{0}](const Request&) mutable {
    // With two replies, the index runs 0, 1, 1, 1.
    return replies.at(std::min(next++, replies.size() - 1));
  });
}

void LoopbackServer::Handle(const std::string& path, Handler handler) {
  const std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

void LoopbackServer::Release() {
  const std::lock_guard lock(mutex_);
  released_ = true;
  releasedChanged_.notify_all();
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

int LoopbackServer::RequestCount(std::string_view path) const {
  return std::ranges::count(Requests(), path, &Request::path);
}

// The handler runs with mutex_ locked, so it must not call Handle, Release or Requests. The wait
// for release unlocks it, and other connections go on meanwhile.
LoopbackServer::Reply LoopbackServer::Answer(const Request& request) {
  std::unique_lock lock(mutex_);
  requests_.push_back(request);
  // "/a?x=1" finds the handler of "/a" but is recorded whole, so RequestCount needs the query too.
  const auto found = handlers_.find(request.path.substr(0, request.path.find('?')));
  const Reply reply = found == handlers_.end() ? Reply{.status = 404} : found->second(request);
  releasedChanged_.wait(lock, [&] { return released_ || !reply.held; });
  return reply;
}

void LoopbackServer::Serve(TcpServer::Peer peer) {
  const std::optional<Request> request = ReadRequest(peer);
  if (!request) return;
  const Reply reply = Answer(*request);
  if (reply.hangUp) return;

  // For a body of 10 bytes with cutAfter 4, the head announces 10 and 4 follow.
  std::string head =
      Format("HTTP/1.1 {0} -\r\nConnection: close\r\nContent-Length: {1}\r\n", reply.status, reply.body.size());
  for (const auto& [name, value] : reply.headers) head += Format("{0}: {1}\r\n", name, value);
  peer.Write(head + "\r\n" + reply.body.substr(0, reply.cutAfter.value_or(std::string::npos)));
}

}  // namespace kest::test
