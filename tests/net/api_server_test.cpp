/*
 * Sends requests through KTApiServer to a loopback server and checks what arrives, what the caller
 * gets back and what the player sees. Requests leave one at a time in the order they were sent, so
 * one that is resent holds back those behind it. A reply without a usable result is asked for
 * again under the same id; one with a result ends the call, even if its body cannot be read. Kept
 * requests also lie in a file on the device, which outlasts a soft restart. The last test needs no
 * server: it checks how secrets are masked in logged bodies.
 */
#include "net/api_server.h"

#include <gmock/gmock.h>

#include "core/config/config.h"
#include "core/config/entry_meta.h"
#include "data/data_manager.h"
#include "engine/async/clock.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/io/compression.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "net/logged_body.h"
#include "protocol/battle_guild/guild_war.h"
#include "protocol/core/home.h"
#include "protocol/shop_event/mail.h"
#include "support/brief_timeout.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/window_test.h"
#include "title/platform/stand_in.h"

namespace kest {
namespace {

using enum KTResult;
using test::Await;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Pair;
using Reply = test::LoopbackServer::Reply;

// The one mail with index 7 lets a test tell that this very body was read, and not an empty
// default.
constexpr char kOneMail[] = R"({"mail_list":[{"mail_idx":"7"}]})";

// The result travels in a header and not in the body, so a test can pair any result with a broken
// or empty body.
Reply Answer(std::string result, std::string body = "{}") {
  return {.headers = {{"Kest-Result", result}}, .body = body};
}

// Deflates the body, adds the four bytes of its stated length in the machine's byte order, and
// encodes the whole as Base64. The length is the caller's to choose, so a test can state one that
// does not match the body.
Reply Compressed(std::string_view body, std::uint32_t length) {
  Reply reply = Answer("KTR_SUCCESS", Base64Encode(Deflate(body) + std::string(reinterpret_cast<char*>(&length), 4)));
  reply.headers.emplace_back("Compress", "1");
  return reply;
}

// A reply that the server holds back until Release, which keeps its request on the way for as long
// as a test needs.
Reply Held() {
  Reply reply = Answer("KTR_SUCCESS");
  reply.held = true;
  return reply;
}

class Api : public test::WindowTest {
 protected:
  // The address ends in two slashes while the tests expect paths under /api/ with one, so they
  // also cover how the client joins the two. It must be set before the first send.
  Api() { KeDataManager::Instance().EntryMeta = Share(KeEntryMeta{.EntryUrl = server.Url("/api//")}); }

  static KTApiServer& Client() { return KTApiServer::Instance(); }

  // Drops the first five characters whatever they are, so it suits requests under /api/ only:
  // "/api/MailInfoReq" becomes "MailInfoReq", but "/store/settle" would become "e/settle".
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& request : server.Requests()) paths.push_back(request.path.substr(std::strlen("/api/")));
    return paths;
  }

  // Takes the full path with its /api/, unlike the names that Paths returns. A request without an
  // id gives an empty string, so the list still has one entry for each post.
  std::vector<std::string> RequestIds(std::string_view path) const {
    std::vector<std::string> ids;
    for (const auto& request : server.Requests()) {
      if (request.path == path) ids.push_back(request.Header("Kest-Request-Id").value_or(""));
    }
    return ids;
  }

  test::LoopbackServer server;
};

TEST_F(Api, PostsExactlyTheRecordWithItsHeaders) {
  // Set here: which settings file the process read first depends on the tests before this one.
  KeConfigManager::Current().Revision = "7";
  KeDataManager::Instance().AssetBundleNo = 12;
  // The result is the first word of the header; the message after it must not spoil it.
  server.On("/api/MailRewardReq", Answer("KTR_SUCCESS KTMessage: thank you"));
  EXPECT_EQ(Await(Client().Send(kNoWindow, MailRewardReq{.mail_idx_list = {"a", "b"}})).result, KTR_SUCCESS);

  const auto request = server.Requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, R"({"mail_idx_list":["a","b"]})");
  // Asks for exactly these headers in this order, so a header added to the client fails here until
  // it is listed. The length is that of the body above, 27 bytes.
  EXPECT_THAT(request.headers,
              ElementsAre(Pair("Host", testing::_), Pair("Content-Type", "application/json; charset=UTF-8"),
                          Pair("Kest-Client-Revision", "7"), Pair("Kest-Asset-Build-No", "12"),
                          Pair("Kest-Meta-Bundle-Version", "0"), Pair("Kest-Request-Id", MatchesRegex("[0-9a-f]{32}")),
                          Pair("Content-Length", "27")));
}

TEST_F(Api, ResendsUntilAResultComesWhileTheRestWait) {
  // The status outweighs the header: a 500 is no answer even when it claims success.
  Reply serverError = Answer("KTR_SUCCESS");
  serverError.status = 500;
  Reply cut = Answer("KTR_SUCCESS", kOneMail);
  cut.cutAfter = 4;
  // Five replies that settle nothing, then a good one: a hang-up, a 500, a missing result, an
  // unknown result and a body cut after 4 bytes. That makes six posts for the mail and one for the
  // home request, the seven counted below.
  server.Script("/api/MailInfoReq", {{.hangUp = true},
                                     serverError,
                                     {.body = R"({"token_id": "s3cret"})"},
                                     Answer("Nonsense"),
                                     cut,
                                     Compressed(kOneMail, std::strlen(kOneMail))});
  // A result may also come as its number.
  server.On("/api/HomeInfoReq", Answer("1"));
  test::ExpectError("Network Error=");
  test::ExpectError("ResponseError Msg=MailInfoReq");

  const auto mail = Client().Send(kNoWindow, MailInfoReq{});
  // Waits on the later request. The queue keeps its order, so the mail must be answered by then
  // and can be read without a wait of its own.
  EXPECT_EQ(Await(Client().Send(kNoWindow, HomeInfoReq{})).result, KTR_SUCCESS);
  EXPECT_EQ(mail.Get().response->mail_list[0]->mail_idx, "7");
  EXPECT_EQ(Paths().size(), 7);
  EXPECT_EQ(Paths().back(), "HomeInfoReq");
  // One wait lies between a failed post and its resend, and five posts failed.
  EXPECT_GE(Clock::RealTime(), 5 * KTApiServer::ResendWaitTimeInSec);
  // The reply without a result is logged with its body: the key is there once, its value masked.
  EXPECT_EQ(test::ErrorCount("token_id"), 1);
  EXPECT_EQ(test::ErrorCount("s3cret"), 0);
  // A server that acted on a post whose answer was lost knows the resend by its id.
  EXPECT_THAT(RequestIds("/api/MailInfoReq"), testing::Each(RequestIds("/api/MailInfoReq").front()));
  EXPECT_NE(RequestIds("/api/HomeInfoReq").at(0), RequestIds("/api/MailInfoReq").front());
}

TEST_F(Api, AnAnswerThatNeverComesIsGivenUpAndTheRequestSentAgain) {
  // Nothing releases the held reply, so only the time limit can end the first post.
  server.Script("/api/MailInfoReq", {Held(), Answer("KTR_SUCCESS", kOneMail)});
  server.On("/api/HomeInfoReq", Answer("KTR_SUCCESS"));
  test::ExpectError("Network Error=");
  test::ExpectError("ResponseError Msg=MailInfoReq");

  // Sent at once, as the queue is empty; its resend and the request behind it have the usual time.
  const auto mail = [&] {
    const test::BriefTimeout brief(0.5);
    return Client().Send(kNoWindow, MailInfoReq{});
  }();
  EXPECT_EQ(Await(Client().Send(kNoWindow, HomeInfoReq{})).result, KTR_SUCCESS);
  EXPECT_EQ(mail.Get().response->mail_list[0]->mail_idx, "7");
  // The resend goes ahead of the home request and not to the end of the queue.
  EXPECT_THAT(Paths(), ElementsAre("MailInfoReq", "MailInfoReq", "HomeInfoReq"));
  EXPECT_THAT(RequestIds("/api/MailInfoReq"), testing::Each(RequestIds("/api/MailInfoReq").front()));
}

TEST_F(Api, AnUnreadableAnswerFailsTheCallOnceAndTheQueueMovesOn) {
  // A success whose body cannot be read turns into KTR_INVALID_PACKET_DATA, while a refusal such
  // as NeedGold keeps its own result, whatever its body. The last three rows state 5, 500 and the
  // largest 32-bit number as the length of a body of 32 bytes.
  const std::vector<std::pair<Reply, KTResult>> cases = {
      {Answer("KTR_SUCCESS", "{\"mail_list\":["), KTR_INVALID_PACKET_DATA},
      {Answer("KTR_SUCCESS", "null"), KTR_INVALID_PACKET_DATA},
      {Answer("KTR_SUCCESS", ""), KTR_INVALID_PACKET_DATA},
      {Answer("NeedGold", ""), NeedGold},
      {Answer("NeedGold", "<html>"), NeedGold},
      {Compressed(kOneMail, 5), KTR_INVALID_PACKET_DATA},
      {Compressed(kOneMail, 500), KTR_INVALID_PACKET_DATA},
      {Compressed(kOneMail, 0xffffffff), KTR_INVALID_PACKET_DATA}};
  test::ExpectError("cannot be read");
  for (const auto& [reply, expected] : cases) {
    server.On("/api/MailInfoReq", reply);
    // The last argument keeps the failure from the player, which is why no window may be open at
    // the end.
    const auto [result, response] = Await(Client().Send(kNoWindow, MailInfoReq{}, true));
    EXPECT_EQ(result, expected) << reply.body;
    // The response is there even after a failure, only empty, so a caller may read its lists.
    EXPECT_TRUE(response->mail_list.empty());
  }
  // One post for each case: an unreadable body is not asked for again, unlike a reply without a
  // result.
  EXPECT_EQ(Paths().size(), cases.size());
  EXPECT_TRUE(Ui().Windows().empty());
}

TEST_F(Api, AnEmptySuccessIsShownAsAFailure) {
  server.On("/api/GuildWarInfoReq", Answer("KTR_SUCCESS", ""));
  test::ExpectError("cannot be read");
  EXPECT_EQ(Await(Client().Send(kNoWindow, GuildWarInfoReq{})).result, KTR_INVALID_PACKET_DATA);
  // Sent without the argument that silences the calls above, so a box must open. It may come after
  // the caller's result, hence the wait.
  WaitUntil([&] { return !Ui().Windows().empty(); }, "the failure's box");
}

// The store's side of a purchase is an exchange of the client's too, and is given up like the game's requests.
TEST_F(Api, AnUnansweredSettlementIsGivenUpAndKeptForTheNextLogin) {
  server.On("/store/settle", Held());
  bool answered = false;
  bool isKept = false;
  {
    // Needed only as the exchange starts; it is gone before the wait for the outcome begins.
    const test::BriefTimeout brief(0.5);
    StandIn::Settle("kest.diamonds", "1", [&](StandIn::Settlement settled) {
      answered = true;
      isKept = settled.isKept;
    });
  }
  WaitUntil([&] { return answered; }, "the settlement to be given up", 5);
  EXPECT_TRUE(isKept);
  EXPECT_THAT(Preferences::GetString("StandIn.PendingOrders"), HasSubstr("kest.diamonds"));
  // Let go only after the checks, so the order cannot have been settled by a late answer.
  server.Release();
}

TEST_F(Api, DuplicatesAndCancelledRequestsAreNeverSent) {
  int warnings = 0;
  const LogListener counting([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
  // While this reply is held nothing behind it can leave, which gives the test time to cancel a
  // request that is still waiting.
  server.On("/api/HomeInfoReq", Held());
  server.On("/api/MailInfoReq", Answer("KTR_SUCCESS"));
  const CancellationSource changedMind;
  Client().Send(kNoWindow, HomeInfoReq{});
  // Equal to the request on its way, so it is dropped, and its call reports Cancelled without
  // waiting for the first one's answer.
  const auto duplicate = Client().Send(kNoWindow, HomeInfoReq{});
  const auto cancelled = Client().Send(kNoWindow, MailRewardReq{}, false, changedMind.Token());
  Client().Send(kNoWindow, MailInfoReq{});
  // This too equals the call before it, but both are still waiting, and both are sent.
  const auto last = Client().Send(kNoWindow, MailInfoReq{});
  EXPECT_THROW(duplicate.Get(), Cancelled);

  changedMind.Cancel();
  WaitUntil([this] { return !Paths().empty(); }, "the first request");
  // Gives the queue time to send something more, which it must not do while the first reply is
  // out.
  Step(0.2);
  EXPECT_THAT(Paths(), ElementsAre("HomeInfoReq"));
  server.Release();
  Await(last);
  EXPECT_THROW(cancelled.Get(), Cancelled);
  // The cancelled request stood second in the queue; the mail requests move up past it.
  EXPECT_THAT(Paths(), ElementsAre("HomeInfoReq", "MailInfoReq", "MailInfoReq"));
  // A screen that asks twice is the game's own business.
  EXPECT_EQ(warnings, 0);
}

TEST_F(Api, ASoftRestartDoesNotWaitForTheOldReply) {
  server.Script("/api/HomeInfoReq", {Held(), Answer("KTR_SUCCESS")});
  const auto old = Client().Send(kNoWindow, HomeInfoReq{});
  const auto queued = Client().Send(kNoWindow, MailInfoReq{});
  WaitUntil([&] { return Paths().size() == 1; });

  Client().OnUnloadGame();
  // The same request as the one cut off. It must not pass for a duplicate of it, nor wait behind
  // it.
  EXPECT_EQ(Await(Client().Send(kNoWindow, HomeInfoReq{})).result, KTR_SUCCESS);
  EXPECT_THROW(old.Get(), Cancelled);
  EXPECT_THROW(queued.Get(), Cancelled);
  // The mail request dropped by the restart is of a kind that blocks input. If it were still
  // counted, nothing would be left to lift the block.
  EXPECT_FALSE(Client().WaitInfo.ShouldBlockInput());
}

// A kept request lies on the device from before its post until its caller has taken the answer. A restart that cuts it
// short leaves it there, and its repeat asks under its own id for that answer alone, and drops it once answered.
TEST_F(Api, AKeptRequestLastsUntilItsAnswerIsTaken) {
  server.Script("/api/MailRewardReq", {Held(), Answer("KTR_SUCCESS")});
  // The first reply is held, so the restart below finds the post made and its answer still open.
  const auto cut = Client().SendKept(Handle<KeUIWindow>(), MailRewardReq{.mail_idx_list = {"a"}});
  WaitUntil([&] { return Paths().size() == 1; });
  EXPECT_TRUE(Client().KeptRequests().empty()) << "one on its way was offered for a repeat";
  Client().OnUnloadGame();
  EXPECT_THROW(Await(cut), Cancelled);

  const std::vector<KTKeptRequest> kept = Client().KeptRequests();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "MailRewardReq");
  EXPECT_EQ(kept[0].body, R"({"mail_idx_list":["a"]})");
  EXPECT_EQ(kept[0].id, RequestIds("/api/MailRewardReq").at(0));
  const auto repeat = Client().Repeat<MailRewardReq>(Handle<KeUIWindow>(), kept[0]);
  // Runs as the call completes, before Await returns, and so sees the file while the caller is
  // only just being told.
  repeat.WhenDone([] { EXPECT_EQ(Client().KeptRequests().size(), 1u) << "dropped before its caller had the answer"; });
  EXPECT_EQ(Await(repeat).result, KTR_SUCCESS);
  const auto asked = server.Requests().back();
  EXPECT_EQ(asked.body, kept[0].body);
  EXPECT_EQ(asked.Header("Kest-Request-Id"), kept[0].id);
  // Marks the post as a repeat. With the same id and body, it asks for the answer to the earlier
  // post.
  EXPECT_EQ(asked.Header("Kest-Repeat-Only"), "1");
  EXPECT_TRUE(Client().KeptRequests().empty());

  // Answered, even with a refusal, it has served its turn.
  server.On("/api/MailRewardReq", Answer("BadParameter"));
  EXPECT_EQ(Await(Client().SendKept(Handle<KeUIWindow>(), MailRewardReq{})).result, BadParameter);
  // A first sending must not carry the mark, since there is no earlier answer to ask for.
  EXPECT_FALSE(server.Requests().back().Header("Kest-Repeat-Only"));
  EXPECT_TRUE(Client().KeptRequests().empty());
}

// A kept request that succeeded stays on the device while its answer waits to be seen, offered for no repeat meanwhile;
// a soft restart, which closes the windows that would show it, leaves it to the next lobby.
TEST_F(Api, ASuccessfulKeptRequestLastsUntilItsAnswerIsSeen) {
  server.On("/api/MailRewardReq", Answer("KTR_SUCCESS"));
  const std::filesystem::path folder = DataFolder() / "kept_requests";
  const auto seen = Await(Client().SendKept(Handle<KeUIWindow>(), MailRewardReq{}));
  // The file and the offer are checked apart: the file is still there, but KeptRequests leaves it
  // out while its answer is open.
  EXPECT_EQ(ListFiles(folder).size(), 1u);
  EXPECT_TRUE(Client().KeptRequests().empty()) << "offered for a repeat while its answer is shown";
  // A copy stands for the same answer. Seen on either drops the file, and a second call must do no
  // harm.
  const KTKeptAnswer copy = seen.answer;
  copy.Seen();
  seen.answer.Seen();
  EXPECT_TRUE(ListFiles(folder).empty());

  // The answer is thrown away without Seen, so the restart finds the file still there and offers
  // it again.
  static_cast<void>(Await(Client().SendKept(Handle<KeUIWindow>(), MailRewardReq{})));
  Client().OnUnloadGame();
  EXPECT_EQ(Client().KeptRequests().size(), 1u);
}

// A kept file is the game's own only with a request that it sends and an id that it makes. Any other, planted or
// damaged, is dropped, and its id names no file: neither the options beside the folder nor anything else is touched.
TEST_F(Api, AStrangeKeptFileIsDroppedAndReachesNoOtherFile) {
  const std::filesystem::path folder = DataFolder() / "kept_requests";
  std::filesystem::create_directories(folder);
  const std::string id(32, 'a');
  // Taken as file names, the first id would lead from the folder to the Options.json beside it,
  // and the second out of the data folder altogether. The third has an id of the right form but a
  // request that the client does not know, and the fourth is not complete JSON.
  const std::pair<std::string, std::string> planted[] = {
      {"Options.json", R"({"request": "MailRewardReq", "id": "../Options", "body": "{}"})"},
      {"Elsewhere.json", R"({"request": "MailRewardReq", "id": "/tmp/Elsewhere", "body": "{}"})"},
      {id + ".json", R"({"request": "NoSuchReq", "id": ")" + id + R"(", "body": "{}"})"},
      {"broken.json", "{"},
  };
  WriteFile(DataFolder() / "Options.json", "{}");
  for (const auto& [name, text] : planted) WriteFile(folder / name, text);
  // This reading of the folder is what drops the files, so it has to come before the folder is
  // listed.
  EXPECT_TRUE(Client().KeptRequests().empty());
  EXPECT_TRUE(ListFiles(folder).empty());
  EXPECT_TRUE(std::filesystem::exists(DataFolder() / "Options.json"));
}

TEST_F(Api, TheCallerHearsOfAFailureBeforeThePlayerAndLearnsThatItsWindowClosed) {
  AddTemplate("UI/Test/Sender", R"(<Node script="KeUIWindow"/>)");
  const Handle<KeUIWindow> window = Ui().OpenPopup("Test/Sender");
  Frame();
  Reply refusal = Answer("KTR_INVALID_SESSION");
  // Unlike the 500 further up, a 401 that carries a result is taken as an answer and not sent
  // again.
  refusal.status = 401;
  server.On("/api/MailInfoReq", refusal);

  const auto call = Client().Send(window, MailInfoReq{});
  // Runs before the session is marked invalid, which shows that the caller is told first.
  call.WhenDone([] { EXPECT_FALSE(KeDataManager::Instance().IsSessionInvalid); });
  EXPECT_TRUE(KeUIWindowContext{window}.IsValid());
  // Closes the sender while its request is out. The answer still comes, but with a context that
  // says the window is gone.
  window->Close();
  EXPECT_FALSE(Await(call).context.IsValid());
  EXPECT_TRUE(KeDataManager::Instance().IsSessionInvalid);
  Step(0.5);
  EXPECT_THAT(Texts(), Contains(HasSubstr("Your session has ended")));
}

// A save that the server cannot read is explained, rather than shown as a bare code.
TEST_F(Api, TellsThePlayerPlainlyWhenHerSaveCannotBeRead) {
  server.On("/api/MailInfoReq", Answer("BadAccountData"));
  EXPECT_EQ(Await(Client().Send(kNoWindow, MailInfoReq{})).result, BadAccountData);
  // Value only tells whether the texts match and reports no failure, so it can be asked again
  // until the box is up.
  WaitUntil([&] { return testing::Value(Texts(), Contains(HasSubstr("Your saved game cannot be read"))); },
            "the explanation");
}

TEST_F(Api, TheOverlayBlocksAtOnceAndShowsItsCueByTheKindOfRequest) {
  AddTemplate("UI/Test/Behind", R"(<Node script="KeUIWindow" fill="night"/>)");
  Ui().OpenBody("Test/Behind");
  Ui().PrepareUIWait();
  KTNetworkMessageWaitInfo& wait = Client().WaitInfo;
  // Name, whether input is blocked, and the seconds until the cue. The requests are pushed by
  // hand, so no server takes part.
  for (const auto& [request, blocks, cueAfter] :
       {std::tuple("MailRewardReq", true, 3.0), {"MailInfoReq", true, 0.5}, {"HomeInfoReq", false, 30.0}}) {
    wait.Push(request);
    // Looks 0.1 seconds before the cue is due and 0.3 after: for MailInfoReq it is hidden at 0.4
    // and shown at 0.8.
    Step(cueAfter - 0.1);
    // The block is in force before the cue shows: the topmost thing at the window's centre is then
    // the overlay and not the window.
    EXPECT_EQ(Input::HitAll(CenterOf("Behind")).front()->Name() == "InputBlock", blocks) << request;
    EXPECT_FALSE(Visible("WaitingCue")) << request;
    Step(0.4);
    EXPECT_TRUE(Visible("WaitingCue")) << request;
    wait.Pull(request);
    // The cue must be gone before the next request, whose first check expects it hidden.
    Step(0.6);
    EXPECT_FALSE(Visible("WaitingCue")) << request;
  }
}

// The log keeps a reply's start, every byte of it as it came but the secrets.
TEST(ApiLog, MasksTheStringValuesOfKeysThatNameATokenOrASession) {
  // The text in what only names the row when it fails; body goes in, and logged must come out byte
  // for byte.
  struct Case {
    const char* what;
    std::string body;
    std::string logged;
  };
  // The masking goes by quotes and does not parse the body, so broken JSON has a defined outcome
  // as well. Only string values are masked: a token of 12 stays as it is, and the word counts in a
  // key but not in a value.
  std::vector<Case> cases = {
      {"a key", R"({"token":"abc"})", R"({"token":"***"})"},
      {"the word inside a key, in any case", R"({"userSessionId":"1","AccessTOKENs":"2","SeSsIoN":"3"})",
       R"({"userSessionId":"***","AccessTOKENs":"***","SeSsIoN":"***"})"},
      {"each secret, and nothing else", R"({"name":"Token","session":"a","level":"3","token":"b"})",
       R"({"name":"Token","session":"***","level":"3","token":"***"})"},
      {"escaped quotes and backslashes", R"({"token":"a\"b\\","next":"c"})", R"({"token":"***","next":"c"})"},
      {"spaces about the colon", "{\"session\"\r\v\f :\n\t \"abc\"}", "{\"session\"\r\v\f :\n\t \"***\"}"},
      {"an empty value", R"({"token":"","a":"b"})", R"({"token":"***","a":"b"})"},
      {"bytes beyond ASCII", "{\"token\":\"\xc3\xa9t\xc3\xa9\"}", R"({"token":"***"})"},
      {"values that are no strings", R"({"token":12,"session":null,"tokens":{"a":"b"}})",
       R"({"token":12,"session":null,"tokens":{"a":"b"}})"},
      {"words near the names", R"({"tok":"a","sess":"b","t0ken":"c"})", R"({"tok":"a","sess":"b","t0ken":"c"})"},
      {"the word in values only", R"({"kind":"token","a":"my session"})", R"({"kind":"token","a":"my session"})"},
      {"a broken body, read quote by quote", R"({"a":"x",token":"v"})", R"({"a":"x",token":"***"})"},
      {"a line break after a backslash ends the value", "{\"token\":\"a\\\rb\",\"session\":\"c\\\nd\"}",
       "{\"token\":\"***\\\rb\",\"session\":\"***\\\nd\"}"},
      {"a masked value's closing quote opening a key", R"({"token":"a"session":"b"})",
       R"({"token":"***"session":"***"})"},
      {"an empty body", "", ""},
  };
  const std::size_t limit = kLongestLoggedBody;
  // As long as the limit itself, so that a body built from it runs past the cut.
  const std::string filler(limit, 'x');
  // Ten characters long. The second case below drops 11 from the filler, which puts the backslash
  // last before the cut: with a limit of 100, 10 + 89 = 99 characters come before it. The mask
  // must hold though no closing quote is left.
  const std::string head = R"({"token":")";
  cases.push_back({"a value cut at the limit", head + filler + R"("})", head + "***"});
  cases.push_back(
      {"a value cut after a backslash", head + filler.substr(head.size() + 1) + R"(\"x"})", head + R"(***\)"});
  // The cut falls right after the word token, before its closing quote: 6 characters, the limit
  // less 14, then 8 more make the limit exactly. The value lies beyond the cut, so nothing is left
  // to mask.
  const std::string keyAtTheLimit = R"({"a":")" + filler.substr(14) + R"(","token":"v"})";
  cases.push_back({"a key cut at the limit", keyAtTheLimit, keyAtTheLimit.substr(0, limit)});
  for (const auto& [what, body, logged] : cases) EXPECT_EQ(LoggedBody(body), logged) << what;
}

}  // namespace
}  // namespace kest
