#include "server/host/peer_user.h"

#include <gmock/gmock.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "protocol/core/push_frames.h"
#include "protocol/shop_event/mail.h"
#include "server/host/local_server.h"
#include "support/saved_rows.h"
#include "support/temp_folder.h"

namespace kest::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A user of the machine other than the one these tests run as.
const uid_t kOtherUser = geteuid() == 65534 ? 65533 : 65534;

// Only a process that may change its user ids (root, as in CI) may make a socket of another user: it takes the other
// file-system id only if so, which the id that it gives back then tells.
bool CanActAsAnotherUser() {
  const uid_t was = setfsuid(kOtherUser);
  return setfsuid(was) == kOtherUser;
}

// A connection to a port on 127.0.0.1 made by a program of `user`. The kernel takes the user whose file-system id
// made a socket for its owner, and that id is the calling thread's alone, so the rest of the process stays as it was.
class Client {
 public:
  Client(int port, uid_t user, int family = AF_INET) {
    const uid_t was = setfsuid(user);
    descriptor_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setfsuid(was);
    if (family == AF_INET) {
      sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
      isConnected_ = connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      return;
    }
    // A dual-stack client reaches an IPv4 port through a mapped address.
    sockaddr_in6 address{.sin6_family = AF_INET6, .sin6_port = htons(port)};
    address.sin6_addr.s6_addr[10] = address.sin6_addr.s6_addr[11] = 0xff;
    address.sin6_addr.s6_addr[12] = 127;
    address.sin6_addr.s6_addr[15] = 1;
    isConnected_ = connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { Close(); }
  Client(const Client&) = delete;

  bool IsConnected() const { return isConnected_; }
  void ShutItsSide() const { shutdown(descriptor_, SHUT_WR); }
  void Close() {
    if (descriptor_ >= 0) close(std::exchange(descriptor_, -1));
  }
  // A server that has closed on it may have done so before this is sent.
  void Send(std::string_view bytes) const { send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  struct Heard {
    std::string bytes;
    bool isClosed = false;
  };
  // What comes until the server closes the connection, `enough` has come, or the time is up.
  Heard Hear(std::size_t enough = SIZE_MAX, std::chrono::milliseconds limit = 10s) const {
    Heard heard;
    const auto until = Clock::now() + limit;
    for (char bytes[4096]; heard.bytes.size() < enough;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd polled{descriptor_, POLLIN, 0};
      if (left <= 0 || poll(&polled, 1, static_cast<int>(left)) <= 0) break;
      const ssize_t count = recv(descriptor_, bytes, sizeof bytes, 0);
      heard.isClosed = count <= 0;
      if (heard.isClosed) break;
      heard.bytes.append(bytes, count);
    }
    return heard;
  }
  // Closed by the server before it sent a byte.
  bool IsRefused(std::chrono::milliseconds limit = 10s) const {
    const Heard heard = Hear(SIZE_MAX, limit);
    return heard.isClosed && heard.bytes.empty();
  }

 private:
  int descriptor_ = -1;
  bool isConnected_ = false;
};

// A port on 127.0.0.1 whose connections the test accepts itself.
class Listener {
 public:
  Listener() : descriptor_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    bind(descriptor_, reinterpret_cast<sockaddr*>(&address), size);
    listen(descriptor_, 8);
    getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(descriptor_); }

  int Port() const { return port_; }
  int Accept() const { return accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC); }

 private:
  int descriptor_;
  int port_ = 0;
};

// The kernel is asked of the very connection: whichever way it is asked, a program of ours is ours and one of another
// user is not, whether it speaks IPv4 or through a mapped address; and one whose program has closed it is nobody's.
TEST(PeerUser, IsTheUserOfTheOtherEndsProgram) {
  // What the other end's program has done before it is asked.
  enum class Done { Nothing, ShutItsSide, Closed };
  struct Case {
    const char* name;
    uid_t user;
    int family;
    Done done;
    std::optional<uid_t> told;
  };
  const uid_t own = geteuid();
  const Case cases[] = {{"ours", own, AF_INET, Done::Nothing, own},
                        {"ours, dual-stack", own, AF_INET6, Done::Nothing, own},
                        {"ours, having sent all it sends", own, AF_INET, Done::ShutItsSide, own},
                        {"another user's", kOtherUser, AF_INET, Done::Nothing, kOtherUser},
                        {"another user's, dual-stack", kOtherUser, AF_INET6, Done::Nothing, kOtherUser},
                        {"closed by our program", own, AF_INET, Done::Closed, std::nullopt},
                        {"closed by another user's program", kOtherUser, AF_INET, Done::Closed, std::nullopt}};
  const Listener listener;
  bool skipped = false;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    if (each.user != own && !CanActAsAnotherUser()) {
      skipped = true;
      continue;
    }
    Client client(listener.Port(), each.user, each.family);
    ASSERT_TRUE(client.IsConnected());
    const int accepted = listener.Accept();
    ASSERT_GE(accepted, 0);
    if (each.done == Done::ShutItsSide) client.ShutItsSide();
    if (each.done == Done::Closed) client.Close();
    EXPECT_EQ(PeerUser::ByDiagnostics(accepted), each.told);
    EXPECT_EQ(PeerUser::ByProcTable(accepted), each.told);
    EXPECT_EQ(PeerUser::IsOwn(accepted), each.told == own);
    close(accepted);
  }
  if (skipped)
    GTEST_SKIP() << "another user's connections were not tried: making one takes root's right to change user ids";
}

// A message of the kernel's of that kind, its body's bytes as they lie in memory, and the length that its header
// declares, its own by default.
template <typename Body>
std::vector<char> Message(std::uint16_t kind, const Body& body, std::size_t bodyBytes = sizeof(Body),
                          std::optional<std::size_t> declared = std::nullopt) {
  std::vector<char> bytes(NLMSG_HDRLEN + bodyBytes);
  const nlmsghdr header{.nlmsg_len = static_cast<std::uint32_t>(declared.value_or(bytes.size())), .nlmsg_type = kind};
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + NLMSG_HDRLEN, &body, std::min(bodyBytes, sizeof body));
  return bytes;
}

// The kernel's answer is read no further than what it gave, whatever its headers say: a message cut short, or shorter
// than its kind, tells nothing, and the way falls back to the table.
TEST(PeerUser, ReadsTheKernelsAnswerNoFurtherThanItGave) {
  inet_diag_msg socket{};
  socket.idiag_state = TCP_ESTABLISHED;
  socket.idiag_uid = 4321;
  socket.idiag_inode = 77;
  const nlmsgerr notFound{.error = -ENOENT};
  const nlmsgerr refused{.error = -EPERM};
  const std::vector<char> found = Message(SOCK_DIAG_BY_FAMILY, socket);
  std::vector<char> afterANoOp = Message(NLMSG_NOOP, 0);
  afterANoOp.insert(afterANoOp.end(), found.begin(), found.end());
  struct Case {
    const char* name;
    std::vector<char> answer;
    PeerUser::Told told;
  };
  const Case cases[] = {
      {"the socket found", found, {.isAsked = true, .user = 4321}},
      {"the socket found after a message of another kind", afterANoOp, {.isAsked = true, .user = 4321}},
      {"no such socket", Message(NLMSG_ERROR, notFound), {.isAsked = true}},
      {"another error", Message(NLMSG_ERROR, refused), {}},
      {"an error without its body", Message(NLMSG_ERROR, notFound, 0), {}},
      {"an error shorter than one", Message(NLMSG_ERROR, notFound, sizeof(int)), {}},
      {"a socket shorter than one", Message(SOCK_DIAG_BY_FAMILY, socket, sizeof socket / 2), {}},
      {"a socket longer than what came",
       Message(SOCK_DIAG_BY_FAMILY, socket, sizeof socket / 2, NLMSG_HDRLEN + sizeof socket),
       {}},
      {"a header declaring less than itself", Message(SOCK_DIAG_BY_FAMILY, socket, sizeof socket, 4), {}},
      {"less than a header", std::vector<char>(found.begin(), found.begin() + 8), {}},
      {"nothing", {}, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // A copy of its own size, so that a read past it is caught.
    const auto bytes = std::make_unique<char[]>(each.answer.size());
    std::ranges::copy(each.answer, bytes.get());
    const PeerUser::Told told = PeerUser::ReadAnswer({bytes.get(), each.answer.size()});
    EXPECT_EQ(told.isAsked, each.told.isAsked);
    EXPECT_EQ(told.user, each.told.user);
  }
}

std::string Post(std::string_view path, std::string_view body, std::string_view session = {}) {
  const std::string cookie = session.empty() ? "" : Format("Cookie: KestSession={0}\r\n", session);
  return Format("POST {0} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {1}\r\n{2}\r\n{3}", path, body.size(), cookie,
                body);
}

std::string Get(std::string_view path) { return Format("GET {0} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", path); }

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& file : ListFilesRecursively(folder)) names.push_back(file.string());
  return names;
}

// Another user of the machine who knows her session and her push token still gets nothing of her server: each of her
// connections is closed before anything is read, on every route and on the push port, and leaves no trace in her
// save; the same requests from her own programs are answered.
TEST(ServerPeers, AnotherUserIsClosedOnBeforeAnythingIsReadOrWritten) {
  if (!CanActAsAnotherUser()) GTEST_SKIP() << "making another user's connection takes root's right to change user ids";
  const test::TempFolder folder;
  // The clock stands, so that nothing but the requests below writes; and a silent connection would wait long.
  LocalServer server({.dataFolder = folder.Path(),
                      .demo = true,
                      .ticksOnItsOwn = false,
                      .httpLimits = {.requestDeadline = std::chrono::seconds(60)}});
  const int port = std::stoi(server.Url().substr(server.Url().rfind(':') + 1));
  std::string session;
  server.game.Handle(LoginReq::kName, records::Encode(LoginReq{.platform_id = "ann"}), session);
  const auto login = records::Decode<UserLoginRes>(
      server.game.Handle(UserLoginReq::kName, records::Encode(UserLoginReq{1}), session).body);
  server.game.AwaitBackups();
  const std::string mail = server.game.Read([](Call& call) { return call.account.mail_list.front()->mail_idx; });
  const std::string requests[] = {
      Get("/E-Android.json"),
      Get("/assets/Android/A1/Meta.json"),
      Post("/api/metasync/sync", "{}"),
      Post("/api/game/LoginReq", R"({"platform_id":"intruder"})"),
      Post("/api/game/MailRewardReq", records::Encode(MailRewardReq{{mail}}), session),
      Post("/act/adViewLimit", "{}"),
      Post("/store/settle", R"({"order_id":"o-1","product_id":"p-1","row_id":1})", session),
      Post("/chat/heard", R"({"guild":false,"text":"Hello","bubble":0})", session),
  };
  const std::string pushLogin = KTFrame{ChannelServerProtocol::NOTI_LOGIN_REQ_ID,
                                        records::Encode(NotiLoginReq{.token = login->noti_server_token})}
                                    .Encode();
  const int logins = server.game.hooks.Count<LoginReq>();
  const auto names = NamesIn(folder.Path());
  const auto rows = test::ReadSavedRows(folder / "accounts");

  for (const std::string& request : requests) {
    const Client stranger(port, kOtherUser);
    stranger.Send(request);
    EXPECT_TRUE(stranger.IsRefused()) << request;
  }
  const Client pushing(server.channel.Port(), kOtherUser);
  pushing.Send(pushLogin);
  EXPECT_TRUE(pushing.IsRefused());
  // Closed as they come, not once their time to send a request or a login is up.
  for (const int each : {port, server.channel.Port()}) {
    const Client silent(each, kOtherUser);
    EXPECT_TRUE(silent.IsRefused(2s)) << each;
  }
  EXPECT_EQ(server.game.hooks.Count<LoginReq>(), logins);
  EXPECT_EQ(server.game.hooks.Count<MailRewardReq>(), 0);
  EXPECT_EQ(NamesIn(folder.Path()), names);
  EXPECT_EQ(test::ReadSavedRows(folder / "accounts"), rows);

  for (const std::string& request : requests) {
    const Client own(port, geteuid());
    own.Send(request);
    EXPECT_THAT(own.Hear().bytes, testing::StartsWith("HTTP/1.1 ")) << request;
  }
  // Her mail was claimed, and her chat line heard.
  EXPECT_NE(test::ReadSavedRows(folder / "accounts"), rows);
  const Client own(server.channel.Port(), geteuid());
  own.Send(pushLogin);
  const std::string welcome =
      KTFrame{ChannelServerProtocol::NOTI_LOGIN_RES_ID, records::Encode(NotiLoginRes{})}.Encode();
  EXPECT_THAT(own.Hear(welcome.size()).bytes, testing::StartsWith(welcome));
}

}  // namespace
}  // namespace kest::server
