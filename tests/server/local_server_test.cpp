#include "server/host/local_server.h"

#include <gmock/gmock.h>
#include <algorithm>

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "app/push_handlers.h"
#include "core/config/entry_meta.h"
#include "data/user_data.h"
#include "engine/io/compression.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/resources/content.h"
#include "engine/text/format.h"
#include "home/chat/chat_manager.h"
#include "net/api_server.h"
#include "net/channel_socket.h"
#include "net/socket.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/core/account.h"
#include "protocol/core/equip.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/mail.h"
#include "server/call.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/sample_login.h"
#include "support/temp_folder.h"
#include "support/window_test.h"
#include "tables/client/store/table_stream_process.h"
#include "tools/driver/driver.h"

namespace kest::server {
namespace {

using test::Await;
using test::RunUntilHeard;
using testing::HasSubstr;

int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// A program on the same machine that holds this many connections to the port open, opening another as soon as one is
// dropped. Into each it sends nothing, or the first byte of what it sends, or the rest of that a byte every half
// second, or all of it at once. It reads what comes a byte at a time, or nothing at all.
class ConnectionHolder {
 public:
  enum class Sends { Nothing, OneByte, Trickle, Whole };

  ConnectionHolder(int port, int count, Sends sends, const std::string& opening, bool reads = true)
      : ConnectionHolder(port, std::vector(count, opening), sends, reads) {}
  // A connection for each of the openings, each opened with its own.
  ConnectionHolder(int port, std::vector<std::string> openings, Sends sends, bool reads = true)
      : thread_([=, this](std::stop_token stop) { Hold(port, openings, sends, reads, stop); }) {}

  int Dropped() const { return dropped_; }
  // How many of its connections have something waiting to be read, and how many bytes it has read.
  int Unread() const { return unread_; }
  int Heard() const { return heard_; }

 private:
  static constexpr auto kTrickle = std::chrono::milliseconds(500);

  struct Held {
    int descriptor;
    std::size_t sent = 0;
  };

  static int Open(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return descriptor;
  }

  static void SendNext(Held& held, const std::string& opening, std::size_t size = 1) {
    size = std::min(size, opening.size() - held.sent);
    const ssize_t sent = send(held.descriptor, &opening[held.sent], size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) held.sent += static_cast<std::size_t>(sent);
  }

  void Hold(int port, const std::vector<std::string>& openings, Sends sends, bool reads, const std::stop_token& stop) {
    std::vector<pollfd> polled(openings.size());
    std::vector<Held> held(openings.size());
    // One that never reads hears only of its connection's end.
    const short awaited = reads ? POLLIN : POLLRDHUP;
    const auto open = [&](std::size_t i) {
      held[i] = {Open(port)};
      polled[i] = {held[i].descriptor, awaited, 0};
      if (sends != Sends::Nothing) SendNext(held[i], openings[i], sends == Sends::Whole ? openings[i].size() : 1);
    };
    for (std::size_t i = 0; i < openings.size(); ++i) open(i);
    auto trickled = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
      if (sends == Sends::Trickle && std::chrono::steady_clock::now() - trickled >= kTrickle) {
        trickled = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < held.size(); ++i) SendNext(held[i], openings[i]);
      }
      unread_ = static_cast<int>(std::ranges::count_if(held, [](const Held& each) {
        int waiting = 0;
        return ioctl(each.descriptor, FIONREAD, &waiting) == 0 && waiting > 0;
      }));
      if (poll(polled.data(), polled.size(), 20) <= 0) continue;
      for (std::size_t i = 0; i < polled.size(); ++i) {
        char byte;
        if (polled[i].revents == 0) continue;
        if (reads && recv(polled[i].fd, &byte, 1, MSG_DONTWAIT) > 0) {
          ++heard_;
          continue;
        }
        close(polled[i].fd);
        open(i);
        ++dropped_;
      }
    }
    for (const pollfd& each : polled) close(each.fd);
  }

  std::atomic<int> dropped_ = 0;
  std::atomic<int> unread_ = 0;
  std::atomic<int> heard_ = 0;
  std::jthread thread_;
};

// Whether the push port welcomes the token within the time.
bool IsWelcomed(int port, const std::string& token) {
  const auto channel = std::make_shared<KTSocket>();
  Await(channel->Connect("127.0.0.1", port));
  channel->SendAsync({ChannelServerProtocol::NOTI_LOGIN_REQ_ID, records::Encode(NotiLoginReq{.token = token})});
  bool isWelcomed = false;
  RunUntilHeard([&] {
    for (std::optional<KTFrame> frame; (frame = channel->RecvPacket());) {
      isWelcomed |= frame->id == ChannelServerProtocol::NOTI_LOGIN_RES_ID;
    }
    return isWelcomed || !channel->CheckConnect();
  });
  channel->Close();
  return isWelcomed;
}

struct Finished {
  int status = -1;
  std::string output;
};

Finished RunCommand(const std::string& command) {
  Finished finished;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return finished;
  for (char buffer[256]; std::fgets(buffer, sizeof buffer, pipe);) finished.output += buffer;
  finished.status = pclose(pipe);
  return finished;
}

// Two copies on one save would both pay what it holds, and one of them would lose it on writing.
TEST(ServerData, ASecondCopyOnTheSameDataStopsBeforeTouchingIt) {
  const test::TempFolder folder;
  // The driver's game holds the folder above its server's.
  const Driver driver({.dataFolder = folder.Path()});
  const LocalServer server({.dataFolder = folder / "server"});
  const auto before = ListFilesRecursively(folder.Path());

  EXPECT_THROW(Driver({.dataFolder = folder.Path()}), FolderInUse);
  EXPECT_THROW(LocalServer({.dataFolder = folder / "server"}), FolderInUse);
  const std::filesystem::path ours = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const Finished second =
      RunCommand((ours / "kest-server").string() + " --port 0 --data '" + (folder / "server").string() + "'");
  EXPECT_NE(second.status, 0);
  EXPECT_THAT(second.output, HasSubstr("Kest is already running on " + (folder / "server").string()));
  EXPECT_EQ(ListFilesRecursively(folder.Path()), before);
}

// The real client's layers against the server, over sockets.
class ServerSockets : public test::WindowTest {
 protected:
  ServerSockets() {
    const auto meta = KeDataManager::Instance().EntryMeta = Share(KeEntryMeta::Parse(Get("/E-Android.json").body));
    meta->Resolve();
  }

  HttpResponse Get(const std::string& path) { return Await(SendHttp({.url = server.Url() + path})); }
  HttpResponse Post(const std::string& path, std::string body) {
    return Await(SendHttp({.url = server.Url() + path,
                           .method = "POST",
                           .headers = {{"Content-Type", "application/json"}},
                           .body = body}));
  }
  static Ref<UserLoginRes> LogIn() {
    Await(KTApiServer::Instance().Send(kNoWindow, LoginReq{.platform_id = "ann"}));
    return Await(KTApiServer::Instance().Send(kNoWindow, UserLoginReq{1})).response;
  }

  test::TempFolder folder;
  // An answer waits for its reader as long as any test here runs, so that only giving way lets another client in.
  LocalServer server{
      {.dataFolder = folder.Path(), .demo = true, .httpLimits = {.stallTimeout = std::chrono::hours(1)}}};
};

TEST_F(ServerSockets, ServesThePackedFolderAndNothingOutsideIt) {
  const std::string meta = KeDataManager::Instance().EntryMeta->GetAssetUrl() + "/Android/A1/Meta.json";
  EXPECT_EQ(Await(SendHttp({.url = meta})).body, ReadFile(Content::ServerFolder() / "Android/A1/Meta.json"));
  for (const char* path : {"%2E%2E%2Fstreaming%2Fapp.ab", "Android%2F..%2F..%2Fstreaming%2Fapp.ab", "%2Fetc%2Fpasswd",
                           "tables/bundle.zip%00", "Android", "missing"}) {
    EXPECT_EQ(Get(std::string("/assets/") + path).status, 404) << path;
  }
  EXPECT_EQ(Post("/act/adViewLimit", "roleid=1").status, 200);
  const int port = std::stoi(server.Url().substr(server.Url().rfind(':') + 1));
  EXPECT_THROW(LocalServer({.port = port, .dataFolder = folder / "other"}), IoError);
}

TEST_F(ServerSockets, SendsTheTablesOnlyToAClientThatLacksThem) {
  SetDataFolder(folder / "client");
  EXPECT_TRUE(Await(KeTableStreamProcess(server.EntryUrl()).RunAsync(false)));
  const MetaSyncReq current{ReadFile(Content::ServerFolder() / Content::kTableSyncInfo)};
  EXPECT_EQ(Post("/api/metasync/sync", records::Encode(current)).Header("Kest-Result"),
            "KTR_ALREADY_LATEST_META_BUNDLE");
  EXPECT_TRUE(Await(KeTableStreamProcess(server.EntryUrl()).RunAsync(false)));
  EXPECT_EQ(Post("/api/metasync/sync", "[").Header("Kest-Result"), "KTR_BAD_META_BUNDLE_REQUEST");
}

TEST_F(ServerSockets, KeepsASessionByCookieAndCompressesLargeAnswers) {
  EXPECT_EQ(Post("/api/game/HomeInfoReq", "{}").status, 401);
  EXPECT_GT(LogIn()->user_info->lv, 1);
  EXPECT_TRUE(Post("/api/game/UserLoginReq", R"({"server_idx":1})").Header("Compress"));
  EXPECT_FALSE(Post("/api/game/HomeInfoReq", "{}").Header("Compress"));

  test::ExpectError("ResponseError Msg=HomeInfoReq Code=500");
  server.game.hooks.Fail<HomeInfoReq>(KTResult::KTR_DEFAULT);
  const Disposable held = server.game.hooks.Hold<HomeInfoReq>();
  const auto home = KTApiServer::Instance().Send(kNoWindow, HomeInfoReq{});
  test::RunSeconds(0.2);
  EXPECT_FALSE(home.IsDone());
  held.Dispose();
  EXPECT_TRUE(Await(home).response->new_mark_info->is_mail);
}

// A login too large to hold twice is packed as it is written and sent a piece at a time, and reads back whole; one
// that a hook amends reads as the hook left it.
TEST_F(ServerSockets, SendsALargeLoginPackedAsItIsWritten) {
  LogIn();
  std::size_t pieces = 0;
  std::string lastIdx;
  server.game.Edit([&](server::Call& call) {
    const Ref<EquipProto> piece = records::Clone(call.ReadEquips().back());
    for (auto& equips = call.Equips(); equips.size() < 8000;) {
      const Ref<EquipProto> copy = records::Clone(piece);
      copy->equip_idx = call.NewIdx();
      equips.push_back(copy);
    }
    pieces = call.ReadEquips().size();
    lastIdx = call.ReadEquips().back()->equip_idx;
  });
  const Ref<UserLoginRes> login = LogIn();
  ASSERT_EQ(login->equips.size(), pieces);
  EXPECT_EQ(login->equips.back()->equip_idx, lastIdx);

  std::string session;
  server.game.Handle("LoginReq", R"({"platform_id":"ann"})", session);
  const server::AnswerPacking packing{.from = 1 << 20, .level = 2};
  const server::Answer packed = server.game.Handle("UserLoginReq", R"({"server_idx":1})", session, {}, false, packing);
  EXPECT_TRUE(packed.body.empty());
  EXPECT_GT(packed.plainBytes, std::size_t{1} << 20);
  EXPECT_EQ(records::Decode<UserLoginRes>(Inflate(packed.packed, packed.plainBytes))->equips.size(), pieces);

  const Disposable amended =
      server.game.hooks.Amend<UserLoginReq>([](UserLoginRes& res) { res.equips.resize(res.equips.size() / 2); });
  const server::Answer watched = server.game.Handle("UserLoginReq", R"({"server_idx":1})", session, {}, false, packing);
  EXPECT_TRUE(watched.packed.empty());
  EXPECT_EQ(records::Decode<UserLoginRes>(watched.body)->equips.size(), pieces / 2);
  EXPECT_EQ(LogIn()->equips.size(), pieces / 2);
}

// A large login is written and packed without the game's lock, from a copy of the answer: her pieces and materials
// changing meanwhile, each login still reads whole.
TEST_F(ServerSockets, ALargeLoginWrittenWhileHerPiecesChangeReadsWhole) {
  LogIn();
  std::vector<std::string> idxs;
  server.game.Edit([&](server::Call& call) {
    const Ref<EquipProto> piece = records::Clone(call.ReadEquips().back());
    for (auto& equips = call.Equips(); equips.size() < 8000;) {
      const Ref<EquipProto> copy = records::Clone(piece);
      copy->equip_idx = call.NewIdx();
      equips.push_back(copy);
    }
    for (const auto& equip : call.ReadEquips()) idxs.push_back(equip->equip_idx);
  });
  std::string session;
  server.game.Handle("LoginReq", R"({"platform_id":"ann"})", session);
  std::atomic<bool> isDone = false;
  std::jthread changing([&] {
    for (std::size_t at = 0; !isDone; at = (at + 1) % idxs.size()) {
      server.game.Edit([&](server::Call& call) {
        ++call.Equip(idxs[at])->enchant;
        ++call.account.materials.front()->count;
      });
    }
  });
  const server::AnswerPacking packing{.from = 1 << 20, .level = 2};
  for (int login = 0; login < 3; ++login) {
    const server::Answer packed =
        server.game.Handle("UserLoginReq", R"({"server_idx":1})", session, {}, false, packing);
    ASSERT_FALSE(packed.packed.empty());
    EXPECT_EQ(records::Decode<UserLoginRes>(Inflate(packed.packed, packed.plainBytes))->equips.size(), idxs.size());
  }
  isDone = true;
}

// A request id is a short printable token, or the request is refused before anything is done: no answer keeps an id
// that its row could not give back.
TEST_F(ServerSockets, ARequestIdIsAShortPrintableTokenOrTheRequestIsRefused) {
  LogIn();
  const auto mails = [&] { return server.game.Read([](server::Call& call) { return call.account.mail_list.size(); }); };
  const auto claim = [&](const std::string& id) {
    const std::string mail =
        server.game.Read([](server::Call& call) { return call.account.mail_list.front()->mail_idx; });
    return Await(SendHttp({.url = server.Url() + "/api/game/MailRewardReq",
                           .method = "POST",
                           .headers = {{"Content-Type", "application/json"}, {"Kest-Request-Id", id}},
                           .body = records::Encode(MailRewardReq{{mail}})}))
        .status;
  };
  const std::size_t before = mails();
  for (const std::string& id : {std::string("\xff\xfe\x80"), std::string("two words"), std::string(65, 'a')}) {
    EXPECT_EQ(claim(id), 400) << id;
  }
  EXPECT_EQ(mails(), before);
  EXPECT_EQ(claim("9b1d6c0e"), 200);
  EXPECT_EQ(mails(), before - 1);
}

// Connections that have not sent their whole request make room for the game's, the oldest first, on both ports,
// whatever they sent, however many they are and however fast they are reopened.
TEST_F(ServerSockets, AProgramHoldingConnectionsKeepsNobodyOut) {
  using Sends = ConnectionHolder::Sends;
  // Each thousand holds two thousand sockets here, besides the server's.
  rlimit descriptors{};
  getrlimit(RLIMIT_NOFILE, &descriptors);
  descriptors.rlim_cur = descriptors.rlim_max;
  setrlimit(RLIMIT_NOFILE, &descriptors);
  const std::string request = "POST /api/game/LoginReq HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
  const std::string login =
      KTFrame{ChannelServerProtocol::NOTI_LOGIN_REQ_ID, records::Encode(NotiLoginReq{.token = "held"})}.Encode();
  struct Case {
    const char* name;
    Sends sends;
    int count;
    int rounds;
  };
  for (const Case& each : {Case{"idle", Sends::Nothing, 64, 10}, Case{"idle", Sends::Nothing, 200, 10},
                           Case{"one byte", Sends::OneByte, 1000, 2}, Case{"trickling", Sends::Trickle, 1000, 2}}) {
    SCOPED_TRACE(Format("{0} {1}", each.count, each.name));
    const ConnectionHolder http(PortOf(server.Url()), each.count, each.sends, request);
    const ConnectionHolder push(server.channel.Port(), each.count, each.sends, login);
    ASSERT_TRUE(RunUntilHeard([&] { return server.channel.ConnectionCount() == 32; }));
    // Each part of each round: the login, the mail, the push channel.
    std::array<int, 3> done{};
    for (int round = 0; round < each.rounds; ++round) {
      const auto login = LogIn();
      done[0] += login->user_info != nullptr;
      done[1] += Await(KTApiServer::Instance().Send(kNoWindow, MailInfoReq{}, true)).result == KTResult::KTR_SUCCESS;
      done[2] += login->user_info && IsWelcomed(server.channel.Port(), login->noti_server_token);
    }
    EXPECT_THAT(done, testing::Each(each.rounds));
    // The places were all taken, so the game's connections made room.
    EXPECT_GT(http.Dropped(), 0);
    EXPECT_GT(push.Dropped(), 0);
  }
}

// Answers that their clients never read give way to the game's requests once they have kept their readers waiting a
// while, however many there are.
TEST_F(ServerSockets, ProgramsThatNeverReadWhatTheyAskForKeepNobodyOut) {
  const auto files = ListFilesRecursively(Content::ServerFolder() / "Android");
  const auto largest = std::ranges::max(files, {}, [](const auto& file) { return std::filesystem::file_size(file); });
  const std::string request = Format("GET /assets/{0} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                     std::filesystem::relative(largest, Content::ServerFolder()).string());
  const ConnectionHolder http(PortOf(server.Url()), 64, ConnectionHolder::Sends::Whole, request, false);
  // Every place holds an answer that has begun.
  ASSERT_TRUE(RunUntilHeard([&] { return http.Unread() == 64; }));

  const std::string meta = KeDataManager::Instance().EntryMeta->GetAssetUrl() + "/Android/A1/Meta.json";
  for (int round = 0; round < 3; ++round) {
    EXPECT_NE(LogIn()->user_info, nullptr);
    EXPECT_EQ(Await(KTApiServer::Instance().Send(kNoWindow, MailInfoReq{}, true)).result, KTResult::KTR_SUCCESS);
    EXPECT_EQ(Await(SendHttp({.url = meta})).body, ReadFile(Content::ServerFolder() / "Android/A1/Meta.json"));
  }
  EXPECT_GT(http.Dropped(), 0);
}

// A program logged in to the push port with its own account's token, in every place and again as soon as it is let
// go, keeps no other account out; and its own newest login gets in.
TEST_F(ServerSockets, OneAccountsPushConnectionsKeepNoOtherAccountOut) {
  RegisterPushHandlers();
  std::string held;
  server.game.Handle("LoginReq", records::Encode(LoginReq{.platform_id = "holder"}), held);
  const auto holder =
      records::Decode<UserLoginRes>(server.game.Handle("UserLoginReq", records::Encode(UserLoginReq{1}), held).body);
  const std::string opening = KTFrame{ChannelServerProtocol::NOTI_LOGIN_REQ_ID,
                                      records::Encode(NotiLoginReq{.token = holder->noti_server_token})}
                                  .Encode();
  const ConnectionHolder push(server.channel.Port(), 32, ConnectionHolder::Sends::Whole, opening);
  // It has heard at least a welcome's worth in every place.
  const std::size_t welcome =
      KTFrame{ChannelServerProtocol::NOTI_LOGIN_RES_ID, records::Encode(NotiLoginRes{})}.Encode().size();
  ASSERT_TRUE(RunUntilHeard([&] { return push.Heard() >= 32 * static_cast<int>(welcome); }));

  const auto login = LogIn();
  const KeDataManager& data = test::LogIn(login);
  KTChannelSocket::Instance().ConnStart(login->noti_server_ip, login->noti_server_port);
  server.game.Edit([](Call& call) { call.Push(ChannelServerProtocol::GUILD_OUT_NOTI_ID, GuildOutNoti{}); });
  EXPECT_TRUE(RunUntilHeard([&] { return !data.User->IsGuildMember(); }));
  EXPECT_TRUE(IsWelcomed(server.channel.Port(), holder->noti_server_token));
}

// Other accounts logged in to the push port, one more than it has places, each back as soon as it is let go, keep out
// no player who logs in: the account heard from least lately gives way to her, and she hears her own chat line.
TEST_F(ServerSockets, OtherAccountsPushConnectionsKeepNoPlayerOut) {
  RegisterPushHandlers();
  constexpr int kHolders = 33;
  std::vector<std::string> openings;
  for (int i = 0; i < kHolders; ++i) {
    std::string held;
    server.game.Handle("LoginReq", records::Encode(LoginReq{.platform_id = Format("holder-{0}", i)}), held);
    const auto holder =
        records::Decode<UserLoginRes>(server.game.Handle("UserLoginReq", records::Encode(UserLoginReq{1}), held).body);
    openings.push_back(KTFrame{ChannelServerProtocol::NOTI_LOGIN_REQ_ID,
                               records::Encode(NotiLoginReq{.token = holder->noti_server_token})}
                           .Encode());
  }
  const ConnectionHolder push(server.channel.Port(), openings, ConnectionHolder::Sends::Whole);
  ASSERT_TRUE(RunUntilHeard([&] { return server.channel.ChannelCount() == 32; }));

  const auto login = LogIn();
  test::LogIn(login);
  KTChannelSocket::Instance().ConnStart(login->noti_server_ip, login->noti_server_port);
  ASSERT_TRUE(RunUntilHeard([] { return KeChatManager::Instance().IsListening(ChatMessageType::ServerChat); }));
  const ChatMessageReq line{.chat_message_type = ChatMessageType::ServerChat, .chat_message = "Hello, everyone"};
  ASSERT_EQ(Await(KTApiServer::Instance().Send(kNoWindow, line)).result, KTResult::KTR_SUCCESS);
  EXPECT_TRUE(RunUntilHeard([] {
    const auto& lines = KeChatManager::Instance().ServerChatData.ChatList;
    return std::ranges::any_of(lines, [](const Ref<ChatMessageData>& entry) {
      return entry->ChatMessage && entry->ChatMessage->chat_message == "Hello, everyone";
    });
  }));
  EXPECT_GT(push.Dropped(), 0);
}

TEST_F(ServerSockets, PushesToTheLoggedInChannelAlsoAfterADrop) {
  RegisterPushHandlers();
  const auto login = LogIn();
  const KeDataManager& data = test::LogIn(login);

  const auto stranger = std::make_shared<KTSocket>();
  Await(stranger->Connect(login->noti_server_ip, login->noti_server_port));
  stranger->SendAsync({ChannelServerProtocol::NOTI_LOGIN_REQ_ID, records::Encode(NotiLoginReq{.token = "guess"})});
  EXPECT_TRUE(RunUntilHeard([&] { return !stranger->CheckConnect(); }));

  KTChannelSocket::Instance().ConnStart(login->noti_server_ip, login->noti_server_port);
  ASSERT_TRUE(RunUntilHeard([&] { return server.channel.ChannelCount() == 1; }));
  server.game.Edit([](Call& call) { call.Push(ChannelServerProtocol::GUILD_OUT_NOTI_ID, GuildOutNoti{}); });
  EXPECT_TRUE(RunUntilHeard([&] { return !data.User->IsGuildMember(); }));
  server.channel.DropConnections();
  server.game.Edit([](Call& call) { call.Push(ChannelServerProtocol::GUILD_JOIN_NOTI_ID, GuildJoinNoti{9}); });
  EXPECT_TRUE(RunUntilHeard([&] { return data.User->GuildIdx.Value() == 9; }));
}

}  // namespace
}  // namespace kest::server
