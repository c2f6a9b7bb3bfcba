#include "character/growth/char_training.h"

#include "character/collection/collection_main.h"
#include "character/tab/character_tab.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/items/stackable_data.h"
#include "engine/widgets/button.h"
#include "items/icons/icon_char_collection.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/item.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

constexpr int kApple = 47;  // the first training item

class StarTraining : public test::GameTest {
 protected:
  StarTraining() { Login(); }

  // The tab of the first owned character whose star lies between these, then its training window.
  void OpenTraining(int lowestStar, int highestStar) {
    Tap("OnBtnCharacter");
    Wait("Completed/CharCollection_Icon");
    for (const auto& card :
         Ui().FindByClass<KeUICharCollectionMain>()->GetNode()->GetAllInChildren<KeUISIconCharCollection>()) {
      const auto character = card->data ? card->data->Character : nullptr;
      if (!shown && character && character->StarLevel >= lowestStar && character->StarLevel <= highestStar &&
          card->GetNode()->Parent()->Name() == "Completed") {
        shown = character;
        card->GetNode()->SetName("Chosen");
      }
    }
    ASSERT_TRUE(shown);
    Tap("Chosen");
    Tap("OnBtnTraining");
    WaitUntil([] { return Training() && Training()->trMainPanel->IsActive(); }, "the star state");
  }

  static Handle<KeUICharTraining> Training() { return Ui().FindByClass<KeUICharTraining>(); }
  static int Owned(int id) { return Data().Material->GetCount(id); }
  int Sent() { return Hooks().Count<CharSubStarAddReq>(); }

  void ChooseApple() {
    for (const auto& icon : Training()->m_trMatItemIcon->Children()) {
      if (icon->IsActive()) icon->SetName("Icon" + std::to_string(icon->SiblingIndex()));
    }
    Tap("Icon0");
    ASSERT_EQ(Training()->ChosenMaterial(), kApple);
  }

  void LeaveApples(int count) {
    Server().game.Edit([count](server::Call& call) {
      FindBy(call.account.materials, &MaterialProto::material_id, kApple)->count = count;
    });
  }

  Ref<KeCharData> shown;
};

TEST_F(StarTraining, ATapFeedsOneItemAndAHoldRepeatsUntilReleased) {
  ASSERT_NO_FATAL_FAILURE(OpenTraining(0, 5));
  EXPECT_EQ(Training()->TrainingType(), ETrainingType::Training);

  // Nothing is chosen yet: the button is locked and a use says so.
  Training()->UseCharSubStarAsync(1);
  WaitForText("Choose a training item first.");
  EXPECT_EQ(Sent(), 0);

  ASSERT_NO_FATAL_FAILURE(ChooseApple());
  const int apples = Owned(kApple);
  const int expBefore = Data().GetCharById(shown->CharId)->StarExp;
  Tap("BtnTraining");
  WaitUntil([&] { return Sent() == 1 && Owned(kApple) == apples - 1; }, "one apple used");
  Step(0.5);
  EXPECT_EQ(Hooks().Last<CharSubStarAddReq>()->cnt, 1);
  const auto trained = Data().GetCharById(shown->CharId);
  EXPECT_TRUE(trained->StarExp > expBefore || trained->StarLevel > shown->StarLevel);

  // Held, it sends after half a second and again after each answer; the release that ends it is no tap.
  Hold("BtnTraining", 1.6);
  const int held = Sent() - 1;
  EXPECT_GE(held, 3);
  Linger(1);
  EXPECT_EQ(Sent() - 1, held);
  EXPECT_EQ(Owned(kApple), apples - 1 - held);
}

TEST_F(StarTraining, AHoldWaitsForTheAnswerInFlight) {
  ASSERT_NO_FATAL_FAILURE(OpenTraining(0, 5));
  ASSERT_NO_FATAL_FAILURE(ChooseApple());
  Disposable answer = Hooks().HoldAnswer<CharSubStarAddReq>();
  PointerDown(CenterOf("BtnTraining"));
  WaitUntil([&] { return Sent() == 1; }, "the first use");
  // Less than the time after which a request is posted again.
  Step(1.5);
  EXPECT_EQ(Sent(), 1);
  answer.Dispose();
  WaitUntil([&] { return Sent() >= 2; }, "the next use, once answered");
  PointerUp();
}

// Any illustration's tap area feeds the training while the window is open, with the window's own checks.
TEST_F(StarTraining, ATapOnAnIllustrationUsesOneItem) {
  ASSERT_NO_FATAL_FAILURE(OpenTraining(0, 5));
  const auto touch = Build<Button>(
      R"(<Node name="Touch" at="top-left" width="1" height="1" with="Graphic Button" script="KeCharTouch"/>)");
  Step(0.1);
  touch->Click();
  WaitForText("Choose a training item first.");
  ASSERT_NO_FATAL_FAILURE(ChooseApple());
  touch->Click();
  WaitUntil([this] { return Sent() == 1; }, "one use");
}

TEST_F(StarTraining, AHoldStopsAtTheLastItem) {
  LeaveApples(2);
  Restart();
  ASSERT_NO_FATAL_FAILURE(OpenTraining(0, 5));
  ASSERT_NO_FATAL_FAILURE(ChooseApple());
  Hold("BtnTraining", 2);
  EXPECT_EQ(Sent(), 2);
  EXPECT_EQ(Owned(kApple), 0);
  // Out of apples, the icon leads to where more are found instead of choosing.
  Training()->UseCharSubStarAsync(1);
  WaitForText("There is not enough to pay for it.");
  EXPECT_EQ(Sent(), 2);
}

TEST_F(StarTraining, TheTopStarOffersTheAwakeningAndTheTabComesBack) {
  const int top = KeTableManager::Instance().GameConstant()->StarLvMax;
  ASSERT_NO_FATAL_FAILURE(OpenTraining(top - 1, top - 1));
  ASSERT_NO_FATAL_FAILURE(ChooseApple());
  Tap("BtnTrainingMult");
  Tap("Max");
  Tap("Use");
  WaitUntil([&] { return Data().GetCharById(shown->CharId)->StarLevel == top; }, "the top star");
  Step(0.5);
  EXPECT_EQ(Training()->TrainingType(), ETrainingType::Awaken);
  Wait("BtnMoveAwaken");
  EXPECT_FALSE(Visible("BtnTraining"));
  // Only what the climb took was used.
  EXPECT_GT(Owned(kApple), 0);
  EXPECT_EQ(Ui().FindByClass<KeUICharacter>()->SelectCharInfo()->StarLevel, top);

  // Past the top star nothing more is sent.
  Training()->UseCharSubStarAsync(1);
  Linger(0.5);
  EXPECT_EQ(Sent(), 1);

  Back();
  Wait("OnBtnAllEquip");
  EXPECT_TRUE(Ui().FindByClass<KeUICharacter>()->GetVisibility());
}

}  // namespace
}  // namespace kest
