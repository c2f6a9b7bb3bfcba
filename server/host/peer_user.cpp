#include "server/host/peer_user.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/text/format.h"

namespace kest::server::PeerUser {
namespace {

using Address = std::array<std::uint32_t, 4>;

// An address and port as they are kept in the kernel, in network order.
struct End {
  Address address{};
  std::uint16_t port = 0;
};

// The connection as the other end's socket is kept: of a family, its own end, and ours.
struct Form {
  int family = AF_UNSPEC;
  End theirs;
  End ours;
};

End EndOf(const sockaddr_storage& address) {
  End end;
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    end.address[0] = v4.sin_addr.s_addr;
    end.port = v4.sin_port;
  } else {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    std::memcpy(end.address.data(), &v6.sin6_addr, sizeof v6.sin6_addr);
    end.port = v6.sin6_port;
  }
  return end;
}

std::optional<Form> FormOf(int descriptor) {
  sockaddr_storage ours{};
  sockaddr_storage theirs{};
  socklen_t size = sizeof ours;
  if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&ours), &size) != 0) return std::nullopt;
  size = sizeof theirs;
  if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&theirs), &size) != 0) return std::nullopt;
  if (ours.ss_family != theirs.ss_family || (ours.ss_family != AF_INET && ours.ss_family != AF_INET6))
    return std::nullopt;
  return Form{ours.ss_family, EndOf(theirs), EndOf(ours)};
}

End Mapped(const End& v4) {
  End mapped{.port = v4.port};
  mapped.address[2] = htonl(0xffff);
  mapped.address[3] = v4.address[0];
  return mapped;
}

// An IPv4 client's socket is kept as IPv4; a dual-stack IPv6 client's, which reaches our IPv4 port through mapped
// addresses, as IPv6.
std::vector<Form> FormsOf(const Form& connection) {
  if (connection.family == AF_INET6) return {connection};
  return {connection, {AF_INET6, Mapped(connection.theirs), Mapped(connection.ours)}};
}

// The other end of a connection just accepted is connected, or has shut its side after sending. A socket that its
// program has closed lingers without a file, and so without a user; and one that is still connecting from the same
// port, as a reused one might, is not the one whose bytes wait to be read.
std::optional<uid_t> UserOf(std::uint32_t user, std::uint64_t inode, int state) {
  const bool isConnected = state == TCP_ESTABLISHED || state == TCP_FIN_WAIT1 || state == TCP_FIN_WAIT2;
  if (inode == 0 || !isConnected) return std::nullopt;
  return user;
}

// A message's body as the kind it holds, where it is long enough to hold one; copied, as the kernel's bytes need not
// be aligned for it.
template <typename Body>
std::optional<Body> BodyOf(std::span<const char> bytes) {
  if (bytes.size() < sizeof(Body)) return std::nullopt;
  Body body;
  std::memcpy(&body, bytes.data(), sizeof body);
  return body;
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;

  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Looks the other end up by its four addresses and ports, one socket rather than a list of them all. The kernel
// answers within the send, so nothing waits for it.
Told AskDiagnostics(const Form& form) {
  const Descriptor link(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (link.Get() < 0) return {};
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header = {.nlmsg_len = sizeof message, .nlmsg_type = SOCK_DIAG_BY_FAMILY, .nlmsg_flags = NLM_F_REQUEST};
  message.request.sdiag_family = static_cast<std::uint8_t>(form.family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  message.request.id.idiag_sport = form.theirs.port;
  message.request.id.idiag_dport = form.ours.port;
  std::memcpy(message.request.id.idiag_src, form.theirs.address.data(), sizeof message.request.id.idiag_src);
  std::memcpy(message.request.id.idiag_dst, form.ours.address.data(), sizeof message.request.id.idiag_dst);
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{.nl_family = AF_NETLINK};
  if (sendto(link.Get(), &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
    return {};

  std::array<char, 8192> reply;
  const ssize_t count = recv(link.Get(), reply.data(), reply.size(), MSG_DONTWAIT);
  if (count <= 0) return {};
  return ReadAnswer(std::span(reply).first(static_cast<std::size_t>(count)));
}

// The address and port as the kernel's tables print them: each 32-bit word of the address as it lies in memory.
std::string TableText(int family, const End& end) {
  std::string text;
  for (const std::uint32_t word : std::span(end.address).first(family == AF_INET ? 1 : 4))
    text += Format("{0:X8}", word);
  return Format("{0}:{1:X4}", text, ntohs(end.port));
}

Told AskTable(const Form& form) {
  std::ifstream table(form.family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6");
  if (!table) return {};
  const std::string theirs = TableText(form.family, form.theirs);
  const std::string ours = TableText(form.family, form.ours);
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    // sl local rem st queues timer retransmits uid timeout inode ...
    std::istringstream fields(line);
    std::string slot, local, remote, queues, timer, retransmits;
    int state = 0;
    std::uint32_t user = 0;
    int timeout = 0;
    std::uint64_t inode = 0;
    fields >> slot >> local >> remote >> std::hex >> state >> std::dec >> queues >> timer >> retransmits >> user >>
        timeout >> inode;
    if (fields && local == theirs && remote == ours) return {.isAsked = true, .user = UserOf(user, inode, state)};
  }
  return {.isAsked = true};
}

// The first form in which the other end is found, or nothing when it is in none.
Told Ask(int descriptor, Told (*way)(const Form&)) {
  const std::optional<Form> connection = FormOf(descriptor);
  // A connection without two ends of one family has no other end to ask about.
  if (!connection) return {.isAsked = true};
  Told told;
  for (const Form& form : FormsOf(*connection)) {
    told = way(form);
    if (!told.isAsked || told.user) return told;
  }
  return told;
}

}  // namespace

Told ReadAnswer(std::span<const char> answer) {
  constexpr std::size_t kHeader = NLMSG_HDRLEN;
  for (std::size_t at = 0; answer.size() - at >= sizeof(nlmsghdr);) {
    nlmsghdr header;
    std::memcpy(&header, answer.data() + at, sizeof header);
    if (header.nlmsg_len < kHeader || header.nlmsg_len > answer.size() - at) return {};
    const std::span<const char> body = answer.subspan(at + kHeader, header.nlmsg_len - kHeader);
    if (header.nlmsg_type == NLMSG_ERROR) {
      // Not found is an answer; anything else means that this way cannot be asked.
      const std::optional<nlmsgerr> error = BodyOf<nlmsgerr>(body);
      return {.isAsked = error && error->error == -ENOENT};
    }
    if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY) {
      const std::optional<inet_diag_msg> found = BodyOf<inet_diag_msg>(body);
      if (!found) return {};
      return {.isAsked = true, .user = UserOf(found->idiag_uid, found->idiag_inode, found->idiag_state)};
    }
    at += std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), answer.size() - at);
  }
  return {};
}

std::optional<uid_t> ByDiagnostics(int descriptor) { return Ask(descriptor, AskDiagnostics).user; }

std::optional<uid_t> ByProcTable(int descriptor) { return Ask(descriptor, AskTable).user; }

std::optional<uid_t> Of(int descriptor) {
  const Told told = Ask(descriptor, AskDiagnostics);
  return told.isAsked ? told.user : ByProcTable(descriptor);
}

bool IsOwn(int descriptor) {
  const std::optional<uid_t> user = Of(descriptor);
  return user && *user == geteuid();
}

}  // namespace kest::server::PeerUser
