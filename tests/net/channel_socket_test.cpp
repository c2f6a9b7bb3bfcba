/*
 * Tests the push connection from raw bytes up to game data, against a TCP server run by the test
 * itself. PushFrames feeds KTMsgResolver directly, PushSocket collects the ids that a KTSocket
 * reports, and PushChannel runs the shared KTChannelSocket and watches what pushes do to the
 * shared KeDataManager. What a server handler captures is declared before the server, so it
 * outlives it.
 */
#include "net/channel_socket.h"

#include <gmock/gmock.h>

#include <future>

#include "app/push_handlers.h"
#include "data/guild/land_war_data.h"
#include "data/shop/package_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/io/files.h"
#include "net/socket.h"
#include "protocol/core/account.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/sample_login.h"

namespace kest {
namespace {

using enum ChannelServerProtocol;
using namespace std::string_literals;
using Peer = test::TcpServer::Peer;
using test::RunUntilHeard;
using testing::ElementsAre;

constexpr const char* kHost = "127.0.0.1";

template <class Noti>
std::string Frame(ChannelServerProtocol id, const Noti& noti) {
  return KTFrame{id, records::Encode(noti)}.Encode();
}

// Uses only the last of the four length bytes, so a frame must count fewer than 256 bytes after
// its head: the login frame has 0x56 there, and 86 more bytes are read. A peer that closes early
// gives an empty string.
std::string ReadFrame(Peer peer) {
  const std::string head = peer.Read(4);
  return head.size() < 4 ? "" : head + peer.Read(static_cast<unsigned char>(head[3]));
}

void StayUntilClosed(Peer peer) {
  while (!peer.Read(1).empty()) continue;
}

TEST(PushFrames, ComeOutWholeHoweverTheStreamIsCut) {
  const std::string stream = KTFrame{NOTI_LOGIN_REQ_ID, "0123456789"}.Encode() + KTFrame{NOTICE_NOTI_ID, ""}.Encode();
  // The length goes highest byte first and counts the id and the body but not itself: 4 + 10 =
  // 0x0E, and 4 for an empty body. The s suffix keeps the zero bytes.
  EXPECT_EQ(stream, "\0\0\0\x0E\0\0\0\x0A"s + "0123456789" + "\0\0\0\x04\0\0\0\x1F"s);
  for (std::size_t step = 1; step <= stream.size(); ++step) {
    KTMsgResolver resolver;
    std::string again;
    for (std::size_t at = 0; at < stream.size(); at += step) {
      resolver.Receive(stream.substr(at, step));
      while (const auto frame = resolver.Next()) again += frame->Encode();
    }
    EXPECT_EQ(again, stream) << step;
  }
}

// The tightest bad lengths are 3 and 0x100001, on either side of the range. Each throws from its
// four bytes alone, before a body has come.
TEST(PushFrames, HaveLengthsFromFourToAMebibyte) {
  for (const std::string& length : {"\0\0\0\0"s, "\0\0\0\x03"s, "\0\x10\0\x01"s, "\xFF\xFF\xFF\xFF"s}) {
    KTMsgResolver resolver;
    resolver.Receive(length);
    EXPECT_THROW(resolver.Next(), IoError);
  }
  KTMsgResolver resolver;
  resolver.Receive("\0\x10\0\0"s + std::string(1 << 20, 'x'));
  EXPECT_EQ(resolver.Next().value().bytes.size(), (1 << 20) - 4);
}

class PushSocket : public testing::Test {
 protected:
  // The count is the total since the test began, not the number of new items, so a later call
  // passes a larger one. More than count may be heard, which ElementsAre then catches.
  bool Hears(std::size_t count) {
    return RunUntilHeard([&] {
      while (const auto item = socket->RecvPacket()) heard.push_back(item->id);
      return heard.size() >= count;
    });
  }

  const std::shared_ptr<KTSocket> socket = std::make_shared<KTSocket>();
  std::vector<ChannelServerProtocol> heard;
};

TEST_F(PushSocket, KeepsWhatCameBeforeABadLengthAndCloses) {
  const test::TcpServer server([](Peer peer) {
    // The length 0x7F000000 is far over the limit. The handler then stays, so the hanging up is
    // the client's own doing.
    peer.Write(Frame(GUILD_OUT_NOTI_ID, GuildOutNoti{}) + "\x7F\0\0\0"s);
    StayUntilClosed(peer);
  });
  socket->Connect(kHost, server.Port());
  ASSERT_TRUE(Hears(3));
  EXPECT_THAT(heard, ElementsAre(OnConnect, GUILD_OUT_NOTI_ID, OnDisconnect));
  EXPECT_FALSE(socket->CheckConnect());
}

// Close drops the first attempt and a further Connect drops the second, already connected. Three
// attempts therefore give two OnConnect and no OnDisconnect.
TEST_F(PushSocket, HearsNothingOfAConnectionOrAttemptThatWasReplaced) {
  const test::TcpServer server(StayUntilClosed);
  socket->Connect(kHost, server.Port());
  socket->Close();
  socket->Connect(kHost, server.Port());
  ASSERT_TRUE(Hears(1));
  socket->Connect(kHost, server.Port());
  ASSERT_TRUE(Hears(2));
  test::RunSeconds(1);
  EXPECT_FALSE(socket->RecvPacket());
  EXPECT_THAT(heard, ElementsAre(OnConnect, OnConnect));
  EXPECT_TRUE(socket->CheckConnect());
}

TEST_F(PushSocket, ReportsARefusedConnection) {
  test::ExpectError("[Net] Sock Connect error :");
  // The temporary server is destroyed at the end of this statement, so nothing listens on its port
  // any more.
  const int closedPort = test::TcpServer(StayUntilClosed).Port();
  socket->Connect(kHost, closedPort);
  ASSERT_TRUE(Hears(1));
  EXPECT_THAT(heard, ElementsAre(OnConnectFail));
  EXPECT_FALSE(socket->CheckConnect());
}

class PushChannel : public testing::Test {
 protected:
  // Member initialisers run first, so these values go on top of what LogIn prepared. They return
  // in the login frame compared below.
  PushChannel() {
    RegisterPushHandlers();
    data.PlatformId = "ann";
    data.TokenId = "secret";
    data.SelectServer = Share(ServerProto{.group = 2});
    data.User->UserIdx = 7;
  }

  std::int64_t GuildIdx() const { return data.User->GuildIdx.Value(); }

  KeDataManager& data = test::LogIn();
  KTChannelSocket& channel = KTChannelSocket::Instance();
};

// Broken pushes stand among good ones, and each must cost only itself. Two joins come first
// because the wait for a guild must stop at 5: were both applied in one frame, it would see 6.
TEST_F(PushChannel, LogsInAndAppliesOnePushAFrameWhateverIsBetweenThem) {
  test::ExpectError("Dropped the push SHOP_PACKAGE_BUY_NOTI_ID");
  test::ExpectError("Dropped the push GUILD_JOIN_NOTI_ID");
  test::ExpectError("Dropped the push PAYMENT_NOTI_ID");
  std::promise<std::string> login;
  const test::TcpServer server([&](Peer peer) {
    login.set_value(ReadFrame(peer));
    const std::string pushes =
        Frame(GUILD_JOIN_NOTI_ID, GuildJoinNoti{5}) + Frame(GUILD_JOIN_NOTI_ID, GuildJoinNoti{6}) +
        KTFrame{GUILD_JOIN_NOTI_ID, "{"}.Encode() + KTFrame{GUILD_OUT_NOTI_ID, "null"}.Encode() +
        KTFrame{PAYMENT_NOTI_ID, "{"}.Encode() + KTFrame{ChannelServerProtocol{999}, "{"}.Encode() +
        Frame(SHOP_PACKAGE_BUY_NOTI_ID, ShopPackageBuyNoti{}) +
        Frame(SHOP_PACKAGE_BUY_NOTI_ID, ShopPackageBuyNoti{Share(ShopPackageProto{2, 3, 40})}) +
        Frame(SHOP_PERIOD_BUY_NOTI_ID, ShopPeriodBuyNoti{Share(ShopPeriodProto{1, 50})}) +
        Frame(LAND_WAR_LAND_NOTI_ID, LandWarLandNoti{{Share(LandWarLandProto{.land_idx = 4})}}) +
        Frame(LAND_WAR_DEFENSE_NOTI_ID, LandWarDefenseNoti{.member_idx = 8, .member_dead = true}) +
        Frame(LAND_WAR_DEFENSE_NOTI_ID, LandWarDefenseNoti{.member_idx = 9}) +
        Frame(EXPLORE_OPEN_NOTI_ID, ExploreOpenNoti{60}) + Frame(GUILD_RAID_OPEN_NOTI_ID, GuildRaidOpenNoti{70});
    // Cuts the first frame inside its length.
    peer.Write(pushes.substr(0, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Write(pushes.substr(2));
    StayUntilClosed(peer);
  });
  channel.ConnStart(kHost, server.Port());

  ASSERT_TRUE(RunUntilHeard([&] { return GuildIdx() != 0; }));
  EXPECT_EQ(GuildIdx(), 5);
  EXPECT_EQ(login.get_future().get(),
            "\0\0\0\x56\0\0\0\x0A"s +
                R"({"platform_id":"ann","user_idx":7,"guild_idx":0,"server_group":2,"token":"secret"})");
  // The raid push is sent last, so once it shows, the checks below need no wait of their own.
  ASSERT_TRUE(RunUntilHeard([&] { return data.GuildRaidEndAt == 70; }));
  EXPECT_EQ(GuildIdx(), 6);
  EXPECT_EQ(records::Encode(*data.ShopPackage->GetUserData(2)), records::Encode(ShopPackageProto{2, 3, 40}));
  EXPECT_EQ(data.ShopPeriod->Get(1)->start_at, 50);
  EXPECT_TRUE(data.LandWar->GetSpot(4));
  EXPECT_THAT(data.LandWar->DeadMemberIdxList, ElementsAre(8));
  EXPECT_EQ(data.GuildExploreEndAt, 60);
}

// The handler ends after one answer, which drops the connection. The answer carries the number of
// the login, so the guild index tells which connection it came from.
TEST_F(PushChannel, ReconnectsAfterADropOnlyWhileTheSessionLasts) {
  std::atomic<int> logins = 0;
  const test::TcpServer server([&](Peer peer) {
    if (!ReadFrame(peer).empty()) peer.Write(Frame(GUILD_JOIN_NOTI_ID, GuildJoinNoti{++logins}));
  });
  const double start = Clock::Time();
  channel.ConnStart(kHost, server.Port());
  ASSERT_TRUE(RunUntilHeard([&] { return GuildIdx() == 2; }));
  EXPECT_GE(Clock::Time() - start, KTChannelSocket::kReconnectSeconds);

  data.IsSessionInvalid = true;
  test::RunSeconds(3 * KTChannelSocket::kReconnectSeconds);
  EXPECT_EQ(server.ConnectionCount(), 2);
  data.IsSessionInvalid = false;
  ASSERT_TRUE(RunUntilHeard([&] { return GuildIdx() == 3; }));

  channel.OnUnloadGame();
  test::RunSeconds(3 * KTChannelSocket::kReconnectSeconds);
  EXPECT_EQ(server.ConnectionCount(), 3);
}

// Relies on one push being taken a frame: the first is applied, the second is taken and dropped
// while the session is invalid, and the third is still queued when it is valid again.
TEST_F(PushChannel, DiscardsPushesWhileTheSessionIsInvalid) {
  const test::TcpServer server([&](Peer peer) {
    ReadFrame(peer);
    peer.Write(Frame(GUILD_JOIN_NOTI_ID, GuildJoinNoti{1}) + Frame(GUILD_JOIN_NOTI_ID, GuildJoinNoti{2}) +
               Frame(GUILD_RAID_OPEN_NOTI_ID, GuildRaidOpenNoti{70}));
    StayUntilClosed(peer);
  });
  channel.ConnStart(kHost, server.Port());
  ASSERT_TRUE(RunUntilHeard([&] { return GuildIdx() == 1; }));
  data.IsSessionInvalid = true;
  test::RunFrames();
  data.IsSessionInvalid = false;
  test::RunFrames();
  EXPECT_EQ(GuildIdx(), 1);
  EXPECT_EQ(data.GuildRaidEndAt, 70);
}

}  // namespace
}  // namespace kest
