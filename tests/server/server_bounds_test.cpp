#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/text/format.h"
#include "server/host/http_host.h"
#include "server/host/local_server.h"
#include "support/temp_folder.h"

namespace kest::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kCap = 1 << 20;
// Long enough that a loaded machine answers a quick request well within it.
constexpr auto kDeadline = 3s;

class Socket {
 public:
  // A small receive buffer keeps the server waiting on this reader, rather than on what the system holds for it.
  explicit Socket(int port, int receiveBuffer = 0) : descriptor_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (receiveBuffer > 0) setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    isConnected_ = connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Socket() { close(descriptor_); }
  Socket(const Socket&) = delete;

  bool IsConnected() const { return isConnected_; }
  // False once the server has closed or stopped reading.
  bool Send(std::string_view bytes) {
    pollfd polled{descriptor_, POLLOUT, 0};
    if (poll(&polled, 1, 2000) <= 0 || (polled.revents & (POLLERR | POLLHUP))) return false;
    return send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0;
  }
  // What the server sends until it closes, or until the time is up.
  std::string Receive(std::chrono::milliseconds limit = 5s) {
    std::string received;
    const auto until = Clock::now() + limit;
    for (char bytes[4096];;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd polled{descriptor_, POLLIN, 0};
      if (left <= 0 || poll(&polled, 1, static_cast<int>(left)) <= 0) return received;
      const ssize_t count = recv(descriptor_, bytes, sizeof bytes, 0);
      if (count <= 0) return received;
      received.append(bytes, count);
    }
  }
  // What has come so far, up to a little; nothing once the connection has ended.
  std::size_t ReadSome() {
    char bytes[4096];
    const ssize_t count = recv(descriptor_, bytes, sizeof bytes, MSG_DONTWAIT);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  // Waits a while for what comes, and takes up to `most` of it; nothing once the connection has ended.
  std::string ReadPiece(std::size_t most) {
    std::string piece(most, '\0');
    pollfd polled{descriptor_, POLLIN, 0};
    const ssize_t count = poll(&polled, 1, 5000) > 0 ? recv(descriptor_, piece.data(), most, 0) : 0;
    piece.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return piece;
  }
  // Whether the server has closed the connection within the time; with none, whether it has already.
  bool IsClosedWithin(std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    for (char bytes[256];;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      pollfd polled{descriptor_, POLLIN, 0};
      if (left < 0 || poll(&polled, 1, static_cast<int>(left)) <= 0) return false;
      if (recv(descriptor_, bytes, sizeof bytes, 0) <= 0) return true;
    }
  }

 private:
  int descriptor_;
  bool isConnected_ = false;
};

int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

std::string Head(std::string_view framing) {
  return Format("POST /act/adViewLimit HTTP/1.1\r\nHost: 127.0.0.1\r\n{0}\r\n", framing);
}

std::string Chunk(std::size_t size) { return Format("{0:x}\r\n", size) + std::string(size, 'a') + "\r\n"; }

class ServerBounds : public testing::Test {
 protected:
  test::TempFolder folder;
  LocalServer server{
      {.dataFolder = folder.Path(), .httpLimits = {.requestDeadline = kDeadline, .maxConnections = 200}}};
  int port = PortOf(server.Url());

  std::string AskQuickly() {
    Socket client(port);
    client.Send(Head("Content-Length: 2\r\n") + "{}");
    return client.Receive();
  }
};

// However the body is framed, no more than the cap is read, and the rest is refused.
TEST_F(ServerBounds, ABodyOverTheCapIsRefusedHoweverItIsFramed) {
  struct Case {
    std::string name;
    std::string head;
    std::string piece;
    const char* status;
  };
  const Case cases[] = {
      {"declared", Head(Format("Content-Length: {0}\r\n", 1000 * kCap)), "", "413"},
      {"chunked", Head("Transfer-Encoding: chunked\r\n"), Chunk(64 << 10), "413"},
      {"unframed", Head("Connection: close\r\n"), std::string(64 << 10, 'a'), "413"},
      {"small chunked", Head("Transfer-Encoding: chunked\r\n") + Chunk(10) + "0\r\n\r\n", "", "200"},
  };
  for (const Case& each : cases) {
    Socket client(port);
    ASSERT_TRUE(client.Send(each.head)) << each.name;
    // The body comes on until the server has stopped reading: it may take the cap and a little, never the thousand
    // megabytes offered.
    std::size_t sent = 0;
    while (!each.piece.empty() && sent < 1000 * kCap && client.Send(each.piece)) sent += each.piece.size();
    EXPECT_LT(sent, 16 * kCap) << each.name;
    EXPECT_THAT(client.Receive(), testing::StartsWith(Format("HTTP/1.1 {0}", each.status))) << each.name;
  }
}

// The statuses of an interim answer and the final one, or of the final one alone.
std::vector<int> StatusesOf(std::string_view answer) {
  constexpr std::string_view kStatusLine = "HTTP/1.1 ";
  std::vector<int> statuses;
  for (std::size_t at = 0; answer.substr(at).starts_with(kStatusLine);) {
    statuses.push_back(std::atoi(std::string(answer.substr(at + kStatusLine.size(), 3)).c_str()));
    const std::size_t end = answer.find("\r\n\r\n", at);
    if (statuses.back() != 100 || end == std::string_view::npos) break;
    at = end + 4;
  }
  return statuses;
}

// A client that asks whether to send its body hears "continue" first, then the same final answer as without asking.
TEST_F(ServerBounds, AnAskedContinueLeavesEveryRouteItsFinalStatus) {
  struct Case {
    const char* method;
    const char* path;
    const char* body;
  };
  const Case cases[] = {
      {"GET", "/E-Android.json", ""},          {"GET", "/assets/Android/A1/Meta.json", ""},
      {"POST", "/api/metasync/sync", "{}"},    {"POST", "/api/game/LoginReq", R"({"platform_id":"ann"})"},
      {"POST", "/api/game/HomeInfoReq", "{}"}, {"POST", "/act/adViewLimit", "{}"},
      {"POST", "/store/settle", "{}"},         {"POST", "/chat/heard", "{}"},
  };
  const auto ask = [&](const Case& each, bool asksFirst) {
    Socket client(port);
    const std::string head =
        Format("{0} {1} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {2}\r\n{3}\r\n", each.method, each.path,
               std::strlen(each.body), asksFirst ? "Expect: 100-continue\r\n" : "");
    client.Send(head);
    std::string answer;
    if (asksFirst) {
      answer = client.ReadPiece(4096);
      EXPECT_THAT(answer, testing::StartsWith("HTTP/1.1 100 Continue\r\n")) << each.path;
    }
    if (*each.body) client.Send(each.body);
    return StatusesOf(answer + client.Receive());
  };
  for (const Case& each : cases) {
    const std::vector<int> plain = ask(each, false);
    ASSERT_EQ(plain.size(), 1u) << each.path;
    EXPECT_NE(plain.front(), 100) << each.path;
    EXPECT_THAT(ask(each, true), testing::ElementsAre(100, plain.front())) << each.path;
  }
}

// Clients that trickle their headers lose their connection at the deadline, and hold nobody else up meanwhile, nor
// do they when threads that served the connections before wait for the next.
TEST_F(ServerBounds, SlowRequestsMeetADeadlineAndDelayNoOne) {
  for (int i = 0; i < 3; ++i) ASSERT_THAT(AskQuickly(), testing::StartsWith("HTTP/1.1 200"));
  std::vector<std::unique_ptr<Socket>> slow;
  for (int i = 0; i < 100; ++i) {
    slow.push_back(std::make_unique<Socket>(port));
    slow.back()->Send("POST /act/adViewLimit HTTP/1.1\r\n");
  }
  const auto start = Clock::now();
  Socket quick(port);
  quick.Send(Head("Content-Length: 2\r\n") + "{}");
  EXPECT_THAT(quick.Receive(), testing::StartsWith("HTTP/1.1 200"));
  // Answered while the slow ones still wait: a server held up by them would answer only once their deadline let
  // them go.
  EXPECT_LT(Clock::now() - start, kDeadline);
  EXPECT_FALSE(slow.back()->IsClosedWithin(0ms));

  for (const auto& each : slow) each->Send("X-Slow: 1\r\n");
  EXPECT_TRUE(slow.front()->IsClosedWithin(kDeadline + 2s));
  EXPECT_TRUE(slow.back()->IsClosedWithin(kDeadline));
}

// A request costs no thread of its own once the one before it has been answered.
TEST(ServerConnections, OneAfterAnotherAreServedByAFewThreads) {
  HttpHost host({});
  std::mutex mutex;
  std::set<pid_t> servers;
  host.PostWithBody("/ask", [&](const httplib::Request&, const std::string&, httplib::Response& response) {
    const std::lock_guard lock(mutex);
    servers.insert(gettid());
    response.status = 200;
  });
  const int port = host.Listen("127.0.0.1", 0);
  constexpr int kRequests = 20;
  for (int i = 0; i < kRequests; ++i) {
    Socket client(port);
    client.Send("POST /ask HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}");
    ASSERT_THAT(client.Receive(), testing::StartsWith("HTTP/1.1 200"));
  }
  const std::lock_guard lock(mutex);
  EXPECT_LT(std::ssize(servers), kRequests / 4);
}

// An answer goes on for as long as its reader takes it, however slowly, and ends once the reader stops, whether or
// not others want its place. The system holds little of it here, as it would of a far larger one, so that the answer
// waits on its reader; and it makes room a large part at a time, which at this pace takes longer than the stall.
TEST(ServerConnections, AnAnswerGoesOnWhileItsReaderTakesItAndEndsWhenItStops) {
  constexpr std::size_t kAnswer = 640 << 10;
  constexpr std::size_t kPiece = 4 << 10;
  // About 100 kB a second.
  constexpr auto kPause = 40ms;
  constexpr auto kStall = 800ms;
  struct Case {
    const char* name;
    // What it reads before it stops; one that never stops reads until the answer ends.
    std::size_t reads;
  };
  for (const Case& each : {Case{"reads steadily", SIZE_MAX}, Case{"stops reading", 64 << 10}, Case{"never reads", 0}}) {
    SCOPED_TRACE(each.name);
    HttpHost host({.stallTimeout = kStall, .sendBuffer = 256 << 10});
    host.Get("/large", [&](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(
          kAnswer, "text/plain",
          [piece = std::string(kPiece, 'a')](std::size_t, std::size_t length, httplib::DataSink& sink) {
            return sink.write(piece.data(), std::min(length, piece.size()));
          });
    });
    Socket reader(host.Listen("127.0.0.1", 0), 4096);
    ASSERT_TRUE(reader.Send("GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto until = Clock::now() + 20s;
    while (host.OpenConnections() == 0 && Clock::now() < until) std::this_thread::sleep_for(1ms);
    std::string received;
    while (received.size() < each.reads) {
      std::this_thread::sleep_for(kPause);
      const std::string piece = reader.ReadPiece(std::min(kPiece, each.reads - received.size()));
      if (piece.empty()) break;
      received += piece;
    }
    while (host.OpenConnections() > 0 && Clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(host.OpenConnections(), 0);
    const std::size_t body = received.size() - std::min(received.size(), received.find("\r\n\r\n") + 4);
    if (each.reads == SIZE_MAX) {
      EXPECT_EQ(body, kAnswer);
    } else {
      EXPECT_LT(body + reader.Receive(1s).size(), kAnswer);
    }
  }
}

TEST(ServerConnections, AreCappedAndDroppedUnlessTheyLogInToThePushPort) {
  const test::TempFolder folder;
  LocalServer server({.dataFolder = folder.Path(), .httpLimits = {.maxConnections = 8}});
  std::vector<std::unique_ptr<Socket>> http;
  for (int i = 0; i < 20; ++i) http.push_back(std::make_unique<Socket>(PortOf(server.Url())));
  // Those over the cap wait, and the oldest that have sent nothing give way to them: twelve go in all, which a loaded
  // machine may take a while to get round to.
  const auto closed = [&](std::chrono::milliseconds limit) {
    return std::ranges::count_if(http, [&](const auto& each) { return each->IsClosedWithin(limit); });
  };
  for (const auto until = Clock::now() + 5s; closed(0ms) < 12 && Clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(closed(100ms), 12);

  std::vector<std::unique_ptr<Socket>> silent;
  constexpr int kSilent = 100;
  for (int i = 0; i < kSilent; ++i) silent.push_back(std::make_unique<Socket>(server.channel.Port()));
  // Once the server has met them all, each is either held or closed; at no time does it hold more than the cap.
  int most = 0;
  for (const auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
    const int held = server.channel.ConnectionCount();
    most = std::max(most, held);
    const auto gone = std::ranges::count_if(silent, [](const auto& each) { return each->IsClosedWithin(0ms); });
    if (held + gone >= kSilent) break;
  }
  EXPECT_EQ(most, 32);
  EXPECT_TRUE(silent.back()->IsClosedWithin(5s));
  EXPECT_TRUE(silent.front()->IsClosedWithin(10s));
  // The others came a little later, and go a little later.
  const auto until = Clock::now() + 5s;
  while (server.channel.ConnectionCount() > 0 && Clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server.channel.ConnectionCount(), 0);
}

}  // namespace
}  // namespace kest::server
