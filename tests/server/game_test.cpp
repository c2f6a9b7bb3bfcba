#include <gmock/gmock.h>
#include <simdjson.h>
#include <algorithm>
#include <functional>

#include <vector>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "engine/text/random.h"
#include "engine/text/strings.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/core/account.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/core/tutorial.h"
#include "protocol/shop_event/mail.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/profile_state.h"
#include "support/expected_errors.h"
#include "support/saved_rows.h"
#include "support/server_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"

namespace kest::server {
namespace {

using enum KTResult;
using namespace std::string_literals;
constexpr int kDeliveryMail = 3;

class ServerGame : public test::ServerTest {
 protected:
  // All that the account holds, to compare before and after what must change nothing.
  std::string AccountNow() {
    return Game().Read([](Call& call) { return records::Encode(call.account); });
  }
  // A claim of that mail, sent on a session under a request id.
  Answer Claim(const std::string& claim, std::string& onSession, std::string_view requestId,
               bool isRepeatOnly = false) {
    return Game().Handle("MailRewardReq", claim, onSession, requestId, isRepeatOnly);
  }
  // Runs the checks twice: while the server goes on, then after it started again.
  void NowAndAfterARestart(const char* now, const std::function<void(bool isRestarted)>& check) {
    for (const bool isRestarted : {false, true}) {
      SCOPED_TRACE(isRestarted ? "after a restart" : now);
      if (isRestarted) Start(true);
      check(isRestarted);
    }
  }
};

// What the tests make the server do as it answers a TutorialListReq, before its handler.
std::function<void(Call&)> extraWork;

KEST_CATCH_UP(TutorialListReq) {
  if (extraWork) std::exchange(extraWork, {})(call);
}

TEST_F(ServerGame, RegistersASoundFirstLevelAccount) {
  Start(false);
  EXPECT_EQ(Ok(LoginReq{.platform_id = "../ann"})->server->lv, 0);
  EXPECT_EQ(Send(UserLoginReq{1}).result, UnknownUser);
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_INVALID_SESSION);
  const std::pair<UserRegisterReq, KTResult> attempts[] = {
      {{9, "Ann", "Poppy", JobType::JT_ARCHER}, BadServerIdx},
      {{2, "A", "Poppy", JobType::JT_ARCHER}, KTR_CREATE_FORMAT_USER_NAME},
      {{2, "Ann", "PoppyPoppyPoppy", JobType::JT_ARCHER}, KTR_CREATE_FORMAT_CHAR_NAME},
      // A hero's name, and a neighbour's, whatever the case.
      {{2, "Ann", "wren", JobType::JT_ARCHER}, KTR_CREATE_FORMAT_CHAR_NAME},
      {{2, "marigold", "Poppy", JobType::JT_ARCHER}, KTR_CREATE_USE_USER_NAME},
      {{2, "Ann", "Poppy", JobType::JT_GUARD}, KTR_INVALID_JOB_TYPE},
      {{2, "Ann", "Poppy", JobType::JT_ARCHER}, KTR_SUCCESS},
      {{2, "Anne", "Poppy", JobType::JT_ARCHER}, KTR_CREATE_ALREADY_USER},
      {{3, "Ann", "Poppy", JobType::JT_ARCHER}, KTR_CREATE_USE_USER_NAME}};
  for (const auto& [request, result] : attempts) EXPECT_EQ(Send(request).result, result) << records::Encode(request);

  const auto login = Ok(UserLoginReq{2});
  EXPECT_EQ(login->user_info->lv, 1);
  EXPECT_EQ(login->current_server_time, kStart);
  EXPECT_EQ(login->main_char_info->char_id, 2);
  // She wears an outfit of her age from the start: the hero's status reads her age from it.
  EXPECT_EQ(Tables().Avatar()[login->user_info->avatar_id]->ReqAge, static_cast<int>(AgeType::AGE_8));
  EXPECT_THAT(login->main_char_info->act_skill_set_normal, testing::ElementsAre(201));
  EXPECT_EQ(login->main_char_info->char_equip.front()->equip_idx, login->equips.front()->equip_idx);
  EXPECT_GT(login->main_char_info->char_param->battle_point, 0);
  EXPECT_EQ(Ok(TutorialListReq{})->tutorial_list.front()->group_id, 0);
  EXPECT_EQ(Ok(ServerInfoReq{})->user_server_list.Count(), 1);
  EXPECT_EQ(Ok(LoginReq{.platform_id = "../ann"})->server->server_idx, 2);
}

TEST_F(ServerGame, KnowsClientsByTheirSessions) {
  LogInDemo();
  std::string first = session;
  LogInDemo();
  std::string forged = "forged";
  EXPECT_EQ(Game().Handle("HomeInfoReq", "{}", first).result, KTR_DUPLICATED_SESSION);
  EXPECT_EQ(Game().Handle("HomeInfoReq", "{}", forged).result, KTR_INVALID_SESSION);
  // The store and the chat service take only the session that the API takes.
  const std::string before = AccountNow();
  const auto row = Tables().ShopDia().Get(0);
  const StorePurchase purchase{.orderId = "order-1", .productId = row->GoogleProductID, .rowId = row->Id};
  const ChatHeard heard{.channel = ChatMessageType::ServerChat, .text = "Hello"};
  for (const std::string& refused : {first, forged}) {
    EXPECT_FALSE(Game().SettlePurchase(refused, purchase));
    EXPECT_FALSE(Game().HearChat(refused, heard));
  }
  EXPECT_EQ(AccountNow(), before);
  EXPECT_TRUE(Game().HearChat(session, heard));
  EXPECT_TRUE(Game().SettlePurchase(session, purchase));
  EXPECT_TRUE(Ok(HomeInfoReq{})->new_mark_info->is_mail);
  for (const auto& [name, body] :
       {std::pair{"HomeInfoReq", "{"}, {"HomeInfoReq", "null"}, {"HomeInfoRes", "{}"}, {"Nope", "{}"}}) {
    EXPECT_EQ(Game().Handle(name, body, session).result, KTR_INVALID_PACKET_DATA) << name << body;
  }
}

TEST_F(ServerGame, KeepsAccountsAcrossRestartsAndSparesDamagedOnes) {
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
  const std::string before = records::Encode(Game().Read([](Call& call) { return call.account; }));
  Start(true);
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_INVALID_SESSION);
  LogInDemo();
  EXPECT_EQ(records::Encode(Game().Read([](Call& call) { return call.account; })), before);
  EXPECT_EQ(Game().Read([](Call& call) { return call.State<TutorialProto>().group_id; }), 7);

  // With its backup gone too, nothing can stand in.
  Stop();
  std::filesystem::remove_all(folder / "backups");
  for (const auto& file : ListFiles(folder / "accounts")) WriteFile(file, "{\"Account\":");
  test::ExpectError("is damaged");
  test::ExpectError("has no backup");
  Start(true);
  EXPECT_EQ(Send(LoginReq{.platform_id = "tester"}).result, BadAccountData);
  for (const auto& file : ListFiles(folder / "accounts")) EXPECT_EQ(ReadFile(file), "{\"Account\":");
}

// Her chat line may hold any character she can type or paste, control characters too: every row of her save stays
// JSON that a strict reader takes, and the line reads back as she said it.
TEST_F(ServerGame, WritesSavesThatAStrictReaderTakesWhateverHerChatHeld) {
  LogInDemo();
  const std::string said =
      "a\0b\x01"
      "c\x1b[31md\x7f\u2028e"s;
  Ok(ChatMessageReq{.chat_message_type = ChatMessageType::ServerChat, .chat_message = said});
  simdjson::dom::parser parser;
  // Whether the text holds her line as one of its strings.
  const auto holdsHerLine = [&](const std::string& text) {
    std::vector<simdjson::dom::element> left{parser.parse(simdjson::padded_string(text))};
    while (!left.empty()) {
      const simdjson::dom::element each = left.back();
      left.pop_back();
      if (each.is_string() && each.get_string().value() == said) return true;
      if (each.is_array()) {
        for (const simdjson::dom::element item : each.get_array()) left.push_back(item);
      }
      if (each.is_object()) {
        for (const simdjson::dom::key_value_pair field : each.get_object()) left.push_back(field.value);
      }
    }
    return false;
  };
  bool isSaved = false;
  for (const auto& [key, body] : test::ReadSavedRows(folder / "accounts")) {
    EXPECT_NO_THROW(isSaved |= holdsHerLine(body)) << key;
  }
  EXPECT_TRUE(isSaved);
  Start(true);
  LogInDemo();
  EXPECT_EQ(Game().Read([](Call& call) { return call.State<ChatterState>().said.back()->chat_message; }), said);
}

TEST_F(ServerGame, AFailedRequestChangesAndPushesNothing) {
  test::ExpectError("TutorialListReq failed");
  const std::pair<std::function<void(Call&)>, KTResult> failures[] = {
      {[](Call& call) { Charge(call, CostType::Gold, INT64_MAX); }, NeedGold},
      {[](Call& call) { Charge(call, CostType::DiaFreeFirst, call.user.dia + call.user.dia_free + 1); }, NeedDia},
      {[](Call& call) { Charge(call, CostType::DiaFreeFirst, -5); }, BadCount},
      {[](Call& call) { Grant(call, RwdType::Jewel, 12345, 1); }, BadJewelMetaId},
      {[](Call& call) { SpendToken(call, TokenType::Pvp, 999); }, NeedToken},
      {[](Call& call) { RemoveEquip(call, MainChar(call)->char_equip.front()->equip_idx); }, KTR_ITEM_ALREADY_EQUIP},
      {[](Call& call) { SetParty(call, PartyType::PARTY_PVP, {1, 1001, 1001}); }, KTR_INVALID_CHAR_ID},
      {[](Call& call) { call.user.lv = call.tables.UserLv()[0]->Id; }, KTR_SERVER_EXCEPTION},
      // The changes are never taken.
      {[](Call&) {}, KTR_SERVER_EXCEPTION}};
  // A feature's state that is saved already, besides the account, and one that is not.
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
  const auto saved = [&] { return Game().Read([](Call& call) { return call.Save(); }); };
  const SavedAccount before = saved();
  const std::int64_t materials = Held(RwdType::Material, 1);
  const auto enchant = [&] { return Game().Read([](Call& call) { return call.ReadEquips().front()->enchant; }); };
  const int enchantBefore = enchant();

  const auto grant = [](Call& call) {
    Grant(call, RwdType::Material, 1, 5);
    ++NeedEquip(call, call.ReadEquips().front()->equip_idx)->enchant;
    call.State<TutorialProto>().group_id = 1;
    call.State<ProfileState>().used_coupons.push_back("once");
    call.Push(ChannelServerProtocol::GUILD_OUT_NOTI_ID, GuildOutNoti{});
  };
  for (const auto& [fail, result] : failures) {
    extraWork = [&](Call& call) {
      grant(call);
      fail(call);
    };
    EXPECT_EQ(Send(TutorialListReq{}).result, result);
    EXPECT_TRUE(saved() == before) << EnumName(result);
  }
  EXPECT_TRUE(pushes.empty());

  // What a request after them earns is kept whole, across a restart.
  extraWork = [&](Call& call) {
    grant(call);
    call.TakeChanges();
  };
  EXPECT_EQ(Send(TutorialListReq{}).result, KTR_SUCCESS);
  Start(true);
  LogInDemo();
  EXPECT_EQ(Held(RwdType::Material, 1), materials + 5);
  EXPECT_EQ(enchant(), enchantBefore + 1);
  EXPECT_EQ(Game().Read([](Call& call) { return call.State<TutorialProto>().group_id; }), 1);
  EXPECT_THAT(Game().Read([](Call& call) { return call.State<ProfileState>().used_coupons; }),
              testing::ElementsAre("once"));
}

// A call compares the pieces only once it has asked for them. A piece is const where it is shared, and the list is only
// read in the account, so a change behind the call does not compile (tests/server/plants); a list reordered by a cast
// is refused as the call next looks a piece up, and a piece changed by one in the tests' builds. Each is put back.
TEST_F(ServerGame, AListOrPieceChangedWithoutBeingAskedForIsRefusedAndPutBack) {
  const auto pieces = [&] { return Game().Read([](Call& call) { return call.ReadEquips().Count(); }); };
  const auto enchant = [&] { return Game().Read([](Call& call) { return call.ReadEquips().front()->enchant; }); };
  const auto order = [&] {
    return Game().Read([](Call& call) {
      std::vector<std::string> idxs;
      for (const auto& piece : call.ReadEquips()) idxs.push_back(piece->equip_idx);
      return idxs;
    });
  };
  const int count = pieces();
  const int before = enchant();
  const std::vector<std::string> saved = order();
  ASSERT_GE(count, 3);
  EXPECT_THROW(Game().Edit([](Call& call) {
    auto& list = const_cast<SharedEquips&>(call.ReadEquips());
    std::ranges::reverse(list);
    ++call.Equip(list.front()->equip_idx)->enchant;
  }),
               std::logic_error);
  EXPECT_EQ(order(), saved);
  if (kChecksUnreadFields) {
    EXPECT_THROW(Game().Edit([](Call& call) { ++const_cast<EquipProto&>(*call.account.equips.front()).enchant; }),
                 std::logic_error);
    EXPECT_EQ(enchant(), before);
  }
  Game().Edit([](Call& call) { ++call.Equip(call.ReadEquips().front()->equip_idx)->enchant; });
  EXPECT_EQ(enchant(), before + 1);
  Game().Edit([](Call& call) { call.Equips().pop_back(); });
  EXPECT_EQ(pieces(), count - 1);
}

// The account's pieces are held once, shared by the account as saved and as calls change it: a call changes a copy of
// its own. So a piece that an answer holds stays as it was answered, though the answer is written without the lock.
TEST_F(ServerGame, APieceThatAnAnswerHoldsStaysAsItWasAnswered) {
  SharedEquips answered;
  Game().Edit([&](Call& call) { answered = call.ReadEquips(); });
  ASSERT_FALSE(answered.empty());
  const std::string idx = answered.front()->equip_idx;
  const int before = answered.front()->enchant;
  const auto enchant = [&] { return Game().Read([&](Call& call) { return call.FindEquip(idx)->enchant; }); };

  Game().Edit([&](Call& call) { ++call.Equip(idx)->enchant; });
  EXPECT_EQ(answered.front()->enchant, before);
  EXPECT_EQ(enchant(), before + 1);
  // Refused, asked for and left alone, or asked for twice: each time the saved piece stays as it was.
  EXPECT_THROW(Game().Edit([&](Call& call) {
    ++call.Equip(idx)->enchant;
    Refuse(KTR_NOT_ENOUGH_ITEM);
  }),
               Refusal);
  Game().Edit([&](Call& call) { call.Equip(idx); });
  Game().Edit([&](Call& call) {
    call.Equip(idx)->enchant += 2;
    EXPECT_EQ(call.Equip(idx)->enchant, before + 3);
  });
  EXPECT_EQ(enchant(), before + 3);
  EXPECT_EQ(answered.front()->enchant, before);
}

TEST_F(ServerGame, ChargesFreeDiamondsFirstAndRollsEveryRewardGroup) {
  Game().Edit([](Call& call) {
    call.user.dia_free = 30;
    call.user.dia = 100;
    Charge(call, CostType::DiaFreeFirst, 50);
    const ItemChanges changes = call.TakeChanges();
    EXPECT_EQ(records::Encode(*changes[0]->dia_free_change), R"({"delta":-30,"dia_free":0})");
    EXPECT_EQ(records::Encode(*changes[1]->dia_paid_change), R"({"delta":-20,"dia_paid":80})");

    for (const auto& group : call.tables.RewardGroup()) {
      Grant(call, RollGroup(call, group->Id));
      EXPECT_FALSE(call.TakeChanges().empty()) << group->Id;
    }
  });
  for (int i = 0; i < 20; ++i) EXPECT_THAT(PickWeighted({0, 1, 0, 1, 0}), testing::AnyOf(1, 3));
  EXPECT_EQ(PickWeighted({0, 0}), -1);
}

// The driver seeds them so that the same taps meet the same chances, however much the client, the ticks or other
// requests draw meanwhile.
TEST_F(ServerGame, SeededDiceRollTheSameWhateverElseTheProcessDraws) {
  const auto rolls = [&] {
    std::vector<int> picked;
    Game().Edit([&](Call&) {
      for (int i = 0; i < 20; ++i) picked.push_back(PickWeighted({1, 1, 1, 1}));
    });
    return picked;
  };
  Game().SeedDice(5);
  const std::vector<int> first = rolls();
  Game().SeedDice(5);
  Random::Seed(99);
  Random::Range(0, 10);
  Ok(HuntBattleStartReq{});
  Game().Tick();
  EXPECT_EQ(rolls(), first);
  Game().SeedDice(6);
  EXPECT_NE(rolls(), first);
}

TEST_F(ServerGame, ExperienceRaisesLevelsAgesSkillsAndStats) {
  const auto novice = LogInNew()->main_char_info;
  Game().Edit([&](Call& call) {
    const auto toFill = [&](int level) { return call.tables.UserLv()[level]->Exp; };
    EXPECT_FALSE(GrantExp(call, toFill(1) - 1).levelChanges.front()->lv_change);

    Grant(call, RwdType::GoldFree, 0, 1);
    const ExpGain gain = GrantExp(call, 1 + toFill(2) + 5);
    const auto change = gain.levelChanges.front()->lv_change;
    EXPECT_EQ(change->lv, 3);
    EXPECT_EQ(change->exp, 5);
    EXPECT_THAT(change->main_char_info->act_skill_set_boss, testing::ElementsAre(101, 102));
    EXPECT_GT(change->main_char_info->char_param->battle_point, novice->char_param->battle_point);
    EXPECT_TRUE(gain.levelGifts.front()->dia_free_change && gain.ageGifts.empty());
    EXPECT_EQ(call.TakeChanges().Count(), 1);

    // Her portrait shows her look, and grows with her.
    const auto showOf = [&] { return call.tables.Portrait()[call.user.portrait_id]->Show; };
    ASSERT_EQ(showOf(), call.tables.Avatar()[call.user.avatar_id]->CharShow);
    const ExpGain grown = GrantExp(call, 1'000'000'000);
    EXPECT_FALSE(grown.ageGifts.empty());
    EXPECT_EQ(call.user.lv, call.tables.UserLv().Count());
    const int avatar = grown.levelChanges.front()->lv_change->avatar_id;
    EXPECT_EQ(call.tables.Avatar()[avatar]->ReqAge, static_cast<int>(AgeType::AGE_18));
    EXPECT_EQ(call.user.exp, toFill(call.user.lv));
    EXPECT_EQ(showOf(), call.tables.Avatar()[avatar]->CharShow);
  });
}

// A portrait she chose of anything but her present look stays whatever she wears.
TEST_F(ServerGame, APortraitOfAFriendStaysThroughAChangeOfLooks) {
  LogInNew();
  Game().Edit([&](Call& call) {
    const auto friendsPortrait = call.tables.Portrait().Find([](const auto& row) { return row->Char > 1000; });
    ASSERT_TRUE(friendsPortrait);
    call.user.portrait_id = friendsPortrait->Id;
    GrantExp(call, 1'000'000'000);
    EXPECT_EQ(call.user.portrait_id, friendsPortrait->Id);
  });
}

TEST_F(ServerGame, RefillsTokensAtMidnightWithoutLoweringAny) {
  LogInNew();
  Game().Edit([](Call& call) {
    SpendToken(call, TokenType::Boss, 2);
    GrantToken(call, TokenType::Pvp, 10);
  });
  const auto count = [&](TokenType type) {
    return FindBy(Relogin()->tokens, &TokenProto::token_id, static_cast<int>(type))->count;
  };
  const auto constants = Tables().GameConstant();
  PassSeconds(Game().Read([](Call& call) { return call.StartOfToday() + kSecondsPerDay - call.now; }) - 1);
  EXPECT_EQ(count(TokenType::Boss), constants->Boss_BasicChallenge - 2);
  PassSeconds(1);
  EXPECT_EQ(count(TokenType::Boss), constants->Boss_BasicChallenge);
  EXPECT_EQ(count(TokenType::Pvp), constants->PvpResetCount + 10);
}

TEST_F(ServerGame, HooksFailOverrideAndAmendAnswers) {
  Hooks& hooks = Game().hooks;
  const Disposable canned = hooks.Override<HomeInfoReq>({});
  hooks.Fail<HomeInfoReq>(KTR_MAINTENANCE);
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_MAINTENANCE);
  EXPECT_FALSE(Ok(HomeInfoReq{})->new_mark_info);
  canned.Dispose();
  hooks.Amend<HomeInfoReq>([](HomeInfoRes& res) { res.new_mark_info->is_gacha = true; });
  const auto marks = Ok(HomeInfoReq{})->new_mark_info;
  EXPECT_TRUE(marks->is_gacha && marks->is_mail);
  EXPECT_EQ(hooks.Count<HomeInfoReq>(), 3);
  EXPECT_EQ(hooks.Last<UserLoginReq>()->server_idx, 1);
}

TEST_F(ServerGame, ARepeatedRequestGetsTheAnswerAlreadyGivenEvenAfterARestart) {
  LogInDemo();
  const std::string mail = Game().Read([](Call& call) { return call.account.mail_list.front()->mail_idx; });
  const std::string claim = records::Encode(MailRewardReq{{mail}});
  const std::string before = AccountNow();

  const Answer first = Claim(claim, session, "claim-1");
  ASSERT_EQ(first.result, KTR_SUCCESS);
  const std::string paid = AccountNow();
  EXPECT_NE(paid, before);
  const Answer again = Claim(claim, session, "claim-1");
  EXPECT_EQ(again.result, KTR_SUCCESS);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(AccountNow(), paid);
  // Nobody else gets it by naming the id.
  std::string stranger = "another session";
  EXPECT_NE(Claim(claim, stranger, "claim-1").result, KTR_SUCCESS);

  // However many requests came since, and though the server has restarted, the client's repeat on its session is
  // known; anything new on that session needs a login first.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(Game().Handle("HomeInfoReq", "{}", session, Format("home-{0}", i)).result, KTR_SUCCESS);
  }
  Start(true);
  EXPECT_EQ(Claim(claim, session, "claim-1").body, first.body);
  EXPECT_EQ(Game().Handle("HomeInfoReq", "{}", session, "home-new").result, KTR_INVALID_SESSION);
  LogInDemo();
  EXPECT_EQ(AccountNow(), paid);
  // Another id, none, or the id on another request is a request of its own.
  EXPECT_EQ(Claim(claim, session, "claim-2").result, BadParameter);
  EXPECT_EQ(Claim(claim, session, {}).result, BadParameter);
  EXPECT_NE(Game().Handle("HomeInfoReq", "{}", session, "claim-1").body, first.body);
  // A refusal is repeated too, though nothing has changed since.
  Game().Edit([&](Call& call) { SendMail(call, kDeliveryMail)->mail_idx = mail; });
  EXPECT_EQ(Claim(claim, session, "claim-2").result, BadParameter);
  EXPECT_EQ(Claim(claim, session, "claim-3").result, KTR_SUCCESS);
}

// A session that a newer login displaced still gets the answers that its account keeps, whichever of her sessions
// they were given to, and after a restart its own; anything else on it is refused as the API refuses it, and changes
// nothing.
TEST_F(ServerGame, ADisplacedSessionGetsOnlyWhatItsAccountKeeps) {
  LogInDemo();
  const auto claimOf = [&](std::string& mail) {
    Game().Edit([&](Call& call) { mail = SendMail(call, kDeliveryMail)->mail_idx; });
    return records::Encode(MailRewardReq{{mail}});
  };
  std::string firstMail, secondMail;
  const std::string firstClaim = claimOf(firstMail);
  const std::string secondClaim = claimOf(secondMail);
  const std::string displaced = session;
  const Answer claimed = Claim(firstClaim, session, "claim-1");
  ASSERT_EQ(claimed.result, KTR_SUCCESS);
  ASSERT_EQ(Game().Handle("MailInfoReq", "{}", session, "mail-1").result, KTR_SUCCESS);
  ASSERT_EQ(Claim(firstClaim, session, "claim-again").result, BadParameter);
  LogInDemo();
  const Answer claimedLater = Claim(secondClaim, session, "claim-2");
  ASSERT_EQ(claimedLater.result, KTR_SUCCESS);
  const std::string paid = AccountNow();

  NowAndAfterARestart("while the newer session stands", [&](bool isRestarted) {
    std::string old = displaced;
    EXPECT_EQ(Claim(firstClaim, old, "claim-1").body, claimed.body);
    if (!isRestarted) EXPECT_EQ(Claim(secondClaim, old, "claim-2").body, claimedLater.body);
    const KTResult refused = isRestarted ? KTR_INVALID_SESSION : KTR_DUPLICATED_SESSION;
    struct Asked {
      const char* request;
      std::string body;
      const char* requestId;
      bool isRepeatOnly;
    };
    for (const Asked& asked :
         {Asked{"MailInfoReq", "{}", "mail-1", false}, Asked{"MailRewardReq", firstClaim, "claim-again", false},
          Asked{"MailRewardReq", secondClaim, "claim-3", false},
          Asked{"MailRewardReq", secondClaim, "claim-3", true}}) {
      EXPECT_EQ(Game().Handle(asked.request, asked.body, old, asked.requestId, asked.isRepeatOnly).result, refused)
          << asked.requestId << (asked.isRepeatOnly ? " repeated" : "");
    }
    if (isRestarted) LogInDemo();
    EXPECT_EQ(AccountNow(), paid);
  });
}

// A game that starts again asks for the answers it never saw, and only the player's own tap carries a request out: a
// repeat alone of one never received is refused and changes nothing, on any session, after a restart too.
TEST_F(ServerGame, ARepeatAloneNeverCarriesARequestOut) {
  LogInDemo();
  const std::string mail = Game().Read([](Call& call) { return call.account.mail_list.front()->mail_idx; });
  const std::string claim = records::Encode(MailRewardReq{{mail}});
  const auto repeat = [&](std::string_view id) { return Claim(claim, session, id, /*isRepeatOnly=*/true); };
  const std::string before = AccountNow();

  EXPECT_EQ(repeat("claim-1").result, BadTransactionId);
  EXPECT_EQ(repeat({}).result, BadTransactionId);
  EXPECT_EQ(AccountNow(), before);

  const Answer first = Claim(claim, session, "claim-1");
  ASSERT_EQ(first.result, KTR_SUCCESS);
  const std::string paid = AccountNow();
  NowAndAfterARestart("on a later session", [&](bool) {
    LogInDemo();
    const Answer repeated = repeat("claim-1");
    EXPECT_EQ(repeated.result, KTR_SUCCESS);
    EXPECT_EQ(repeated.body, first.body);
    EXPECT_EQ(repeat("claim-2").result, BadTransactionId);
    EXPECT_EQ(AccountNow(), paid);
  });
}

}  // namespace
}  // namespace kest::server
