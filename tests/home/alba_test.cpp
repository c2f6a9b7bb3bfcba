/*
 * Plays the part-time jobs through their windows: placing helpers, starting, shortening and
 * collecting jobs, and the marks and popups that follow. A test logs in, usually edits the
 * server's account into a known state and restarts, then opens the jobs from the lobby and taps
 * its way on. Results are read from the client's data, from what is visible and from the number of
 * requests sent. Most tests begin with the bakery's job done and the library free to start.
 */
#include "protocol/character_item/alba.h"
#include "assets/asset.h"
#include "data/characters/char_data.h"
#include "data/content/alba_data.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "home/alba/alba_work.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/shop_vendor.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/content_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/platform/stand_in.h"

namespace kest {
namespace {

// The locations' numbers also end the names of their cards: the library, 2, is tapped as
// Location2.
constexpr int kBakery = 1;
constexpr int kLibrary = 2;
constexpr int kSmithy = 3;
// The material that takes 30 minutes off a running job.
constexpr int kTicket = 17;
// Larger than 2,147,483,647, so it needs the 64-bit type.
constexpr std::int64_t kFarFuture = 4'000'000'000;

const KeTableSet& Tables() { return KeTableManager::Instance(); }

// Callers write through the result to change the account's own entry, so it belongs inside an
// Edit.
Ref<AlbaProto> JobAt(server::Call& call, int location) {
  return FindBy(call.account.alba_list, &AlbaProto::location, location);
}

// Nothing is logged in when a test begins: each calls one of the logins first, then OpenJobs.
class Alba : public test::GameTest {
 protected:
  // The demo's pedlar is gone, the bakery's job is done, and no level is near.
  void LoginWithBakeryDone(const std::function<void(server::Call&)>& more = {}) {
    Login();
    Server().game.Edit([&](server::Call& call) {
      call.account.shop_vendor_list.clear();
      call.account.user_alba->alba_exp = 0;
      JobAt(call, kBakery)->alba_end_at = call.now;
      // Runs after the defaults above, so a test can override them, for example with experience
      // just short of a level or with a bakery that has no job.
      if (more) more(call);
    });
    Restart();
  }
  void OpenJobs() {
    Tap("Alba");
    Wait("Alba_Main");
  }
  EAlbaStatus StatusOf(int location) { return Data().AlbaData->AlbaStatus(location); }

  // Every party holds the first friends free of jobs, so that a placement by order alone would send them; one
  // friend after them is in no party, and the other free ones are gone. Returns that one.
  int LoginWithOneIdleFriend() {
    // 0 stands for no idle friend found; the caller asserts that it got another value.
    int idle = 0;
    LoginWithBakeryDone([&](server::Call& call) {
      List<int> working;
      for (const auto& job : call.account.alba_list) {
        // Helpers already at a job are collected first, so that the clearing below keeps them and
        // the jobs name no friend who is gone.
        working.insert(working.end(), job->char_id_list.begin(), job->char_id_list.end());
      }
      const int size =
          FindBy(call.account.party_info, &PartyProto::party_type, PartyType::PARTY_NORMAL)->char_id_list.Count();
      List<int> party;
      // The predicate counts as it goes, so the order of its checks matters. With a party size of
      // 3 and free friends A to E, A, B and C fill the party, D becomes the idle one and E is
      // erased. It captures by reference because the algorithm may copy it, and the copies must
      // share their counts.
      std::erase_if(call.account.sub_char_info, [&](const auto& each) {
        const int id = each->char_id;
        if (working.Contains(id)) return false;
        if (party.Count() < size) {
          party.push_back(id);
          return false;
        }
        if (idle != 0) return true;
        idle = id;
        return false;
      });
      for (const auto& saved : call.account.party_info) saved->char_id_list = party;
    });
    return idle;
  }
  // The taps that place helpers by themselves and start the library's job send the one friend in no party.
  void ExpectAutoPlaceSendsOnlyTheIdle(const std::vector<std::string>& taps) {
    const int idle = LoginWithOneIdleFriend();
    ASSERT_NE(idle, 0);
    OpenJobs();
    for (const std::string& name : taps) Tap(name);
    WaitUntil([&] { return StatusOf(kLibrary) == EAlbaStatus::Work; });
    // Comparing the whole list shows both that no party member was sent and that nobody went along
    // with the idle friend.
    EXPECT_EQ(Data().AlbaData->GetAlbaDataByLocation(kLibrary)->char_id_list, List<int>{idle});
  }
};

// "Send idle friends to work": both ways of placing them by themselves pass over anyone a party counts on.
TEST_F(Alba, AutoPlaceSendsOnlyFriendsInNoParty) {
  ExpectAutoPlaceSendsOnlyTheIdle({"Location2", "AutoPlace", "Start"});
}

// The batch window gets the same single idle friend, and the test expects her at the library.
TEST_F(Alba, TheBatchWindowsAutoPlaceSendsOnlyFriendsInNoParty) {
  ExpectAutoPlaceSendsOnlyTheIdle({"OnClickAlbaEasyStart", "EasyAutoPlace", "StartAll"});
}

TEST_F(Alba, AHelperStartsAJobThatEndsByItselfAndPays) {
  LoginWithBakeryDone();
  OpenJobs();
  // The finished job's card says which job it is and what it waits for.
  WaitForText("Done! Tap to collect.");
  const auto bakery = Data().AlbaData->GetAlbaDataByLocation(kBakery);
  // The card holds other texts too, so the job's name is picked out by its node, and exactly one
  // is expected.
  const auto names = Wait("Location1")->GetAllInChildren<Text>().Where([](const auto& text) {
    return text->GetNode()->Name() == "m_txAlbaName";
  });
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names[0]->GetText(), GetString(Tables().Alba().Get(kBakery, bakery->location_lv)->Name));
  Tap("Location2");
  Wait("Alba_Work");
  // The first start is tried with empty slots and must be refused; the message is closed before
  // the helpers are placed.
  Tap("Start");
  WaitForText("Not enough helpers");
  Tap("OnBtnOk");

  Tap("AutoPlace");
  Tap("Start");
  WaitUntil([&] { return StatusOf(kLibrary) == EAlbaStatus::Work; });
  Wait("m_goTimeWork");
  const auto worker = Data().AlbaData->GetAlbaDataByLocation(kLibrary)->char_id_list;
  ASSERT_EQ(worker.Count(), 1);
  EXPECT_FALSE(Data().AlbaData->GetAlbaDataByLocation(kBakery)->char_id_list.Contains(worker[0]))
      << "the one at the bakery is not free";

  // Experience and outcome are read while the job still runs, since collecting it changes the
  // first and frees the location. Whether it is a great success is already settled here, and the
  // popup's title below depends on it.
  const int exp = Data().User->AlbaExp.Value();
  const bool great = Data().AlbaData->GetAlbaDataByLocation(kLibrary)->is_great;
  // The table gives the time in minutes: a job of 30 would pass 30 * 60 + 2 = 1802 seconds, two
  // beyond its end. The reward then opens without a tap on the card.
  PassTime(Tables().Alba().Get(kLibrary, 1)->Time * 60.0 + 2);
  const auto popup = Wait("PopUp_Alba_GetReward");
  WaitForText(great ? "Great success!" : "Job done");
  // The search takes in the popup's own node as well, which is no reward icon and is left out.
  const auto icons =
      popup->GetAllInChildren<KeAssetUI>().Where([&](const auto& asset) { return asset->GetNode() != popup; });
  ASSERT_FALSE(icons.empty());
  Tap("PopUp_Alba_GetReward/Ok");
  EXPECT_EQ(StatusOf(kLibrary), EAlbaStatus::Ready);
  EXPECT_EQ(Data().User->AlbaExp.Value(), exp + 1);
  for (const auto& icon : icons) {
    EXPECT_TRUE(icon->IsFreeInPool()) << "each reward icon is back in its own pool";
  }
}

// A double tap collects: its second press, landing on the reward that opened under it, shows nothing over it.
TEST_F(Alba, TheSecondPressOfADoubleTapOnAFinishedJobIsNoTapOnItsReward) {
  LoginWithBakeryDone();
  OpenJobs();
  Tap("Location1");
  const auto popup = Wait("PopUp_Alba_GetReward");
  const auto icons =
      popup->GetAllInChildren<KeAssetUI>().Where([&](const auto& asset) { return asset->GetNode() != popup; });
  ASSERT_FALSE(icons.empty());
  const std::string icon = "PopUp_Alba_GetReward/" + icons[0]->GetNode()->Name();
  // The second press is made by hand at the icon's centre, right after the popup has opened.
  PointerDown(CenterOf(icon));
  PointerUp();
  // A tooltip that must not come cannot be waited for, so the test gives it time to appear before
  // looking.
  Linger(1);
  EXPECT_FALSE(Visible("Tooltip_RwdItem"));
  EXPECT_TRUE(Visible("PopUp_Alba_GetReward"));
  EXPECT_EQ(Hooks().Count<AlbaEndReq>(), 1);

  // A later, separate tap does open the tooltip, which proves that the icon answers taps and that
  // the check above was not empty.
  Tap(icon);
  Wait("Tooltip_RwdItem");
}

TEST_F(Alba, AGreatSuccessThatRaisesTheLevelUnlocksALocation) {
  LoginWithBakeryDone([](server::Call& call) {
    JobAt(call, kBakery)->is_great = true;
    call.account.user_alba->alba_lv = 1;
    // One point short of the level's threshold, so a single collected job reaches it: with a
    // threshold of 10 she starts at 9.
    call.account.user_alba->alba_exp = call.tables.AlbaLv()[1]->Exp - 1;
  });
  OpenJobs();
  EXPECT_EQ(StatusOf(kSmithy), EAlbaStatus::Lock);
  Tap("Location3");
  WaitForText("Opens at part-time Lv. 2");

  Tap("Location1");
  Wait("PopUp_Alba_GetReward");
  WaitForText("Great success!");
  Tap("PopUp_Alba_GetReward/Ok");
  // The level's popup comes only after the reward's has been closed with OK.
  Wait("Alba_Levelup");
  WaitForText("Lv. 1 → Lv. 2");
  Tap("Alba_Levelup/Ok");
  EXPECT_EQ(StatusOf(kSmithy), EAlbaStatus::Ready);
  WaitForText("Part-time Lv. 2");
}

TEST_F(Alba, AHelperAtWorkWalksToAndFroAcrossHerPlace) {
  // The plain login is used because the bakery's job must still be running for a helper to be seen
  // there.
  Login();
  OpenJobs();
  Tap("Location1");
  const Handle<Node> place = Wait("Pos_SD_1");
  Handle<Node> figure;
  // Her figure is found as the child that is neither of the two end markers, S and E.
  for (const auto& child : place->Children()) {
    if (child->Name() != "S" && child->Name() != "E") figure = child;
  }
  ASSERT_TRUE(figure);
  // The ends are read as she reaches them: while the window comes in, her place and its ends move.
  const auto isAt = [&](const char* end) {
    return std::abs(figure->WorldPosition().x - place->Find(end)->WorldPosition().x) < 1;
  };
  EXPECT_TRUE(isAt("S"));
  // The sign of the scale tells which way she faces, so she must have turned round at the end as
  // well as reached it.
  WaitUntil([&] { return isAt("E") && figure->Scale().x < 0; }, "her walk to the far end", 10);
  WaitUntil([&] { return isAt("S") && figure->Scale().x > 0; }, "her walk back", 10);
}

TEST_F(Alba, ThePedlarAnnouncedByAJobIsShownOnce) {
  LoginWithBakeryDone();
  // The amendment adds a pedlar to the answer of the collecting request. The login cleared the
  // account's own, so the one shown can only come from this answer, and the result is kept in a
  // variable to hold the amendment through the taps.
  const auto held =
      Hooks().Amend<AlbaEndReq>([](AlbaEndRes& res) { res.shop_vendor = Share(ShopVendorProto{1, kFarFuture}); });
  OpenJobs();
  EXPECT_FALSE(Visible("m_goBlackMarket"));
  Tap("Location1");
  Tap("PopUp_Alba_GetReward/Ok");
  Tap("m_goBlackMarketAppearance");
  Wait("m_goBlackMarket");
  EXPECT_FALSE(Visible("m_goBlackMarketAppearance"));
  EXPECT_EQ(Data().ShopVendorList.Count(), 1);
}

TEST_F(Alba, EachJobPopupHasACloseButton) {
  // Assigning a whole new entry resets every field not named here, the helpers included, so the
  // bakery has no finished job and its helper is free.
  LoginWithBakeryDone([](server::Call& call) { *JobAt(call, kBakery) = {.location = kBakery, .location_lv = 1}; });
  OpenJobs();
  const struct {
    std::vector<const char*> taps;
    const char* popup;
  } cases[] = {{{"Location2"}, "Alba_Work"},
               {{"Location2", "Slot1"}, "PopUp_Select_CharSub"},
               {{"OnClickAlbaEasyStart"}, "Alba_Easy"}};
  for (const auto& [taps, popup] : cases) {
    SCOPED_TRACE(popup);
    for (const char* tap : taps) Tap(tap);
    // The popup's name is part of the path because the window beneath it can have a Close of its
    // own.
    Tap(std::string(popup) + "/Close");
    WaitUntil([&] { return !Visible(popup); }, "the popup closed");
    // The list of friends opens over the work window, which is closed too so that the next case
    // starts from the jobs' window.
    if (Visible("Alba_Work")) Tap("Alba_Work/Close");
  }
}

TEST_F(Alba, AHelperChosenFromTheListFillsTheSlotAndLeavesTheList) {
  LoginWithBakeryDone([](server::Call& call) { *JobAt(call, kBakery) = {.location = kBakery, .location_lv = 1}; });
  OpenJobs();
  Tap("Location2");
  Tap("Slot1");
  Wait("PopUp_Select_CharSub");
  Tap("Common/Com_Icon_CharSub");
  WaitUntil([this] { return !Visible("PopUp_Select_CharSub"); }, "the list to close");

  const auto work = Ui().FindByClass<KeUIAlbaWork>();
  ASSERT_TRUE(work);
  // The test does not know whom its tap on the list chose, so it asks the work window about each
  // friend and expects exactly one.
  const auto chosen = Data().SubChars.Where([&](const auto& each) { return work->GetIsSelectedChar(each->CharId); });
  ASSERT_EQ(chosen.Count(), 1);
  Tap("Slot1");
  WaitUntil([&] { return !work->GetIsSelectedChar(chosen[0]->CharId); }, "a tap to empty the filled slot");
  EXPECT_FALSE(Visible("PopUp_Select_CharSub"));
}

TEST_F(Alba, ATicketShortensTheJobAndAnAdvertEndsIt) {
  LoginWithBakeryDone([](server::Call& call) {
    // An hour is left, so the ticket's 30 minutes leave another 30 and the job is still running
    // when the adverts are tried.
    JobAt(call, kBakery)->alba_end_at = call.now + 3600;
    FindOrAdd(call.account.materials, &MaterialProto::material_id, kTicket)->count = 1;
  });
  const std::int64_t end = Data().AlbaData->GetAlbaDataByLocation(kBakery)->alba_end_at;
  OpenJobs();
  Tap("Location1");
  Tap("OnBtnTicket");
  Wait("Alba_FastTicket");
  Tap("Use");
  WaitForText("minutes shorter");
  EXPECT_EQ(Data().AlbaData->GetAlbaDataByLocation(kBakery)->alba_end_at, end - 30 * 60);
  EXPECT_EQ(Data().Material->GetCount(kTicket), 0);

  // The outcome is set before the tap that starts the advert. The cancelled one comes first, while
  // the job can still show that nothing happened to it.
  StandIn::TheScript().advert = StandIn::Outcome::Cancel;
  Tap("Watch");
  Linger(1);
  EXPECT_EQ(Hooks().Count<AlbaReduceOrEndByAdReq>(), 0) << "an advert left early earns nothing";
  EXPECT_EQ(StatusOf(kBakery), EAlbaStatus::Work);

  StandIn::TheScript().advert = StandIn::Outcome::Succeed;
  Tap("Watch");
  Wait("PopUp_Alba_GetReward");
  EXPECT_FALSE(Visible("Alba_FastTicket"));
  EXPECT_FALSE(Visible("Alba_Work"));
  // Ready rather than Complete: the advert both ends the job and collects it, with no further tap
  // on the card.
  EXPECT_EQ(StatusOf(kBakery), EAlbaStatus::Ready);
  EXPECT_EQ(Data().User->AlbaAdWatchCount, 1);
}

TEST_F(Alba, TheBatchWindowStartsSeveralJobsAndCollectsThoseDone) {
  LoginWithBakeryDone();
  OpenJobs();
  Tap("OnClickAlbaEasyStart");
  WaitForText("Start several jobs");
  Tap("EasyAutoPlace");
  Tap("StartAll");
  WaitUntil([&] { return StatusOf(kLibrary) == EAlbaStatus::Work; });
  EXPECT_EQ(StatusOf(kBakery), EAlbaStatus::Complete) << "a finished job is no candidate for a start";

  PassTime(Tables().Alba().Get(kLibrary, 1)->Time * 60.0 + 2);
  Tap("OnClickAlbaEasyEnd");
  WaitForText("Collect finished jobs");
  Tap("CollectAll");
  // Both jobs must be free again, the one started here and the one finished at login, before the
  // requests are counted.
  WaitUntil([&] { return StatusOf(kLibrary) == EAlbaStatus::Ready && StatusOf(kBakery) == EAlbaStatus::Ready; });
  EXPECT_EQ(Hooks().Count<AlbaEndReq>(), 1) << "one request for the batch";
}

// The jobs' window below the batch popup shows each start and end as it comes, though the popup does not name it.
TEST_F(Alba, TheJobsWindowShowsWhatTheBatchPopupChanged) {
  LoginWithBakeryDone();
  OpenJobs();
  // Each card shows a child named after its state. Both are checked at the start, so that the
  // changes awaited below are real ones.
  ASSERT_TRUE(Visible("Location1/Complete"));
  ASSERT_TRUE(Visible("Location2/Ready"));
  Tap("OnClickAlbaEasyStart");
  Tap("EasyAutoPlace");
  Tap("StartAll");
  // The old state must also be gone, or a card showing two states at once would pass.
  WaitUntil([&] { return Visible("Location2/Work") && !Visible("Location2/Ready"); }, "the library's card at work");

  PassTime(Tables().Alba().Get(kLibrary, 1)->Time * 60.0 + 2);
  Tap("OnClickAlbaEasyEnd");
  Tap("CollectAll");
  WaitUntil([&] { return Visible("Location1/Ready") && Visible("Location2/Ready"); }, "both cards ready again");
  EXPECT_FALSE(Visible("Location1/Complete"));
}

// The lobby marks the jobs while one waits to be collected, and drops the mark when the player comes back from
// collecting it.
TEST_F(Alba, TheLobbysMarkGoesWithTheLastJobCollected) {
  LoginWithBakeryDone();
  // The mark has to be seen first, or its absence at the end would prove nothing.
  WaitUntil([&] { return bool(Visible("Alba/Open/New")); }, "the lobby's mark");
  OpenJobs();
  Tap("Location1");
  Tap("PopUp_Alba_GetReward/Ok");
  ASSERT_EQ(StatusOf(kBakery), EAlbaStatus::Ready);
  Tap("OnBtnClose");
  // The button itself must be visible too, since the mark is also missing while the lobby is still
  // hidden.
  WaitUntil([&] { return Visible("Alba/Open") && !Visible("Alba/Open/New"); }, "the lobby without its mark");
}

}  // namespace
}  // namespace kest
