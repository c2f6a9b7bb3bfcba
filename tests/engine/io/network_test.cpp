/*
 * Runs the HTTP client, the TCP socket and the browser opener, the first two against servers on
 * this machine. Tasks are awaited through the test helper, and the servers' recorded requests or
 * replies show what really went over the wire. Failures are told apart by kind: a status from the
 * server, a network error without one, a cancelled wait, or an exception from a socket.
 */
#include <gmock/gmock.h>

#include "engine/async/main_loop.h"
#include "engine/io/browser.h"
#include "engine/io/http.h"
#include "engine/io/tcp.h"
#include "support/frames.h"
#include "support/loopback_server.h"

namespace kest {
namespace {

using test::Await;
using testing::ElementsAre;
using testing::Key;

TEST(Http, SendsOnlyWhatItIsGivenAndKeepsCookies) {
  test::LoopbackServer server;
  server.On("/login", {.status = 302, .headers = {{"Set-Cookie", "id=7"}, {"Location", "/home"}}, .body = "moved"});
  server.On("/home", {.headers = {{"ETag", "x"}}, .body = "hello"});
  // The redirect is followed, so body and headers are those of the second reply. Location was in
  // the first one and must not show.
  const HttpResponse response = Await(SendHttp({.url = server.Url("/login")}));
  EXPECT_EQ(response.body, "hello");
  EXPECT_EQ(response.Header("etag"), "x");
  EXPECT_FALSE(response.Header("Location"));

  const std::string body(2'000'000, '\0');
  Await(SendHttp({.url = server.Url("/home"), .method = "POST", .headers = {{"B", "1"}, {"A", ""}}, .body = body}));
  const auto request = server.Requests().back();
  // The match is exact, so a header added by the client itself, beyond these, fails it. The
  // caller's B and A keep their order, and A stays though its value is empty.
  EXPECT_THAT(request.headers, ElementsAre(Key("Host"), Key("Cookie"), Key("B"), Key("A"), Key("Content-Length")));
  EXPECT_EQ(request.Header("Cookie"), "id=7");
  // Compared inside EXPECT_TRUE so that a failure does not print two million bytes.
  EXPECT_TRUE(request.body == body);
}

TEST(Http, TellsNetworkErrorsFromStatuses) {
  test::LoopbackServer server;
  server.On("/busy", {.status = 503, .body = "later"});
  const HttpResponse busy = Await(SendHttp({.url = server.Url("/busy")}));
  EXPECT_TRUE(busy.IsHttpError());
  EXPECT_EQ(busy.body, "later");

  server.On("/silent", {.hangUp = true});
  server.On("/cut", {.body = "0123456789", .cutAfter = 4});
  server.On("/long", {.body = "0123456789"});
  server.On("/slow", {.held = true});
  server.On("/sly", {.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
  // Each request fails in its own way: the ten-byte body is one over the limit of nine, the
  // redirect leads to a local file, a header value holds a line break, and a data callback returns
  // false to stop the transfer.
  for (const HttpRequest& request :
       std::vector<HttpRequest>{{.url = server.Url("/silent")},
                                {.url = server.Url("/cut")},
                                {.url = server.Url("/long"), .maxBodySize = 9},
                                {.url = server.Url("/slow"), .timeoutSeconds = 0.05},
                                {.url = server.Url("/sly")},
                                {.url = server.Url("/busy"), .headers = {{"A", "1\r\nB: 2"}}},
                                {.url = server.Url("/long"), .onData = [](std::string_view) { return false; }},
                                {.url = ""}}) {
    EXPECT_TRUE(Await(SendHttp(request)).IsNetworkError()) << request.url;
  }
}

TEST(Http, StreamsSuccessfulBodiesAndFiles) {
  const std::string content(1'000'000, 'x');
  // The space and the # would break a URL if FileUrl left them as they are.
  WriteFile(DataFolder() / "a b#.bin", content);
  test::LoopbackServer server;
  server.On("/file", {.body = content});
  server.On("/gone", {.status = 404, .body = "not the file"});
  const std::pair<std::string, int> cases[] = {{server.Url("/file"), 200},
                                               {FileUrl(DataFolder() / "a b#.bin"), 200},
                                               {server.Url("/gone"), 404},
                                               {FileUrl("/no/such/file"), 404}};
  for (const auto& [url, status] : cases) {
    std::int64_t announced = 0;
    std::string received;
    HttpRequest request{.url = url, .onContentLength = [&](std::int64_t length) { announced = length; }};
    // Returns true once something has been received, which lets the transfer go on.
    request.onData = [&](std::string_view piece) { return !received.append(piece).empty(); };
    EXPECT_EQ(Await(SendHttp(request)).status, status) << url;
    // The 404 body is neither passed to the callback nor announced, so an error page cannot end up
    // in a download.
    EXPECT_EQ(received.size(), status == 200 ? content.size() : 0) << url;
    EXPECT_EQ(announced, received.size()) << url;
  }
}

TEST(Http, CancellingEndsTheWaitAndTheTransfer) {
  test::LoopbackServer server;
  server.On("/slow", {.held = true});
  const CancellationSource source;
  const Task<HttpResponse> task = SendHttp({.url = server.Url("/slow")}, source.Token());
  // Cancelling waits until the server has the request, so that it hits a transfer under way and
  // not one still to start.
  ASSERT_TRUE(test::RunUntil([&] { return server.RequestCount("/slow") == 1; }));
  source.Cancel();
  EXPECT_THROW(task.Get(), Cancelled);
  // The server still holds its reply, so the background work can end only by being given up.
  EXPECT_TRUE(test::RunUntil([] { return !MainLoop::HasBackgroundWork(); }));
}

std::string ReceiveAll(const Ref<TcpSocket>& socket) {
  const BackgroundWork realTime;
  std::string all;
  // An empty piece means that the peer has closed.
  for (std::string bytes; !(bytes = Await(socket->Receive())).empty();) all += bytes;
  return all;
}

TEST(Tcp, SendsInOrderAndReadsUntilThePeerCloses) {
  const std::string large(16 << 20, 'x');
  // Skips all but the last x: of the 16,777,216 + 3 bytes read, the final four go back, "xend".
  // Any other order of the two sends would change them.
  const test::TcpServer server(
      [&](test::TcpServer::Peer peer) { peer.Write(peer.Read(large.size() + 3).substr(large.size() - 1)); });
  const Ref<TcpSocket> socket = Await(TcpSocket::Connect("localhost", server.Port()));
  socket->Send(large);
  Await(socket->Send("end"));
  EXPECT_EQ(ReceiveAll(socket), "xend");
}

TEST(Tcp, ReportsFailuresAndLetsGoWhenClosed) {
  int port = 0;
  {
    const test::TcpServer server([](test::TcpServer::Peer peer) { peer.Read(1); });
    port = server.Port();
    const Ref<TcpSocket> socket = Await(TcpSocket::Connect("127.0.0.1", port));
    const Task<std::string> waiting = socket->Receive();
    // A socket that merely waits for data must not count as background work.
    EXPECT_FALSE(MainLoop::HasBackgroundWork());
    socket->Close();
    const BackgroundWork realTime;
    // Closing completes the pending receive with the empty end mark, while a later send throws.
    EXPECT_EQ(Await(waiting), "");
    EXPECT_THROW(Await(socket->Send("late")), IoError);

    // The Ref is dropped with this statement while its receive is pending, and shutdown has to
    // cope with that.
    Await(TcpSocket::Connect("127.0.0.1", port))->Receive();
    MainLoop::Shutdown();
  }
  // The server went with the block above, so nothing listens on the port now.
  EXPECT_THROW(Await(TcpSocket::Connect("127.0.0.1", port)), IoError);
  EXPECT_THROW(Await(TcpSocket::Connect("", port)), ResolveError);
}

TEST(Browser, OpensOnlyWebAddresses) {
  // Shared with the opener, which stays set after this test returns.
  const auto opened = std::make_shared<std::vector<std::string>>();
  SetUrlOpener([opened](const std::string& url) { opened->push_back(url); });
  for (const char* url : {"file:///etc/passwd", "--help", "", "https://a/\n", "HTTPS://a/b c"}) OpenUrl(url);
  // The scheme is matched whatever its case, and the space is escaped. The address with a line
  // break is refused, not repaired.
  EXPECT_THAT(*opened, ElementsAre("HTTPS://a/b%20c"));
}

}  // namespace
}  // namespace kest
