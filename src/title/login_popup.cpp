#include "title/login_popup.h"

#include <algorithm>

#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/client/text.h"
#include "title/platform/stand_in.h"
#include "title/server_list.h"
#include "title/title_process.h"
#include "ui/scroll/sc_view.h"

namespace kest {
namespace {

constexpr int kTextFirstGuest = 9007008;
constexpr int kTextKeptGames = 9007016;
constexpr int kTextGuest = 9007009;
constexpr int kTextNewGuest = 9007017;
// As the rows of Prefabs/LogIn_Guest and their gap in the list.
constexpr float kRowPitch = 84 + 10;
constexpr float kRowGap = 10;
// Four rows and the top half of a fifth: a list that goes on shows that it does.
constexpr float kTallestList = 4 * kRowPitch + kRowPitch / 2;

float ListHeight(int rows) { return std::min(rows * kRowPitch - kRowGap, kTallestList); }

}  // namespace

// A kept game, named by whose it is.
class KeUISLoginGuest : public Component {
  KEST_COMPONENT;

 public:
  void SetData(const StandIn::Guest& guest, std::function<void()> action) {
    m_txWhose->SetText(GameOwners(PlayerString(guest.fatherName), PlayerString(guest.daughterName)));
    clkAction = std::move(action);
  }

 private:
  void OnBtnClick() {
    if (const auto action = clkAction) action();
  }

  Handle<Text> m_txWhose;
  std::function<void()> clkAction;
};

KEST_REGISTER(KeUISLoginGuest, Component) {
  KEST_FIELDS(m_txWhose);
  KEST_HANDLERS(OnBtnClick);
}

KEST_REGISTER(KeUILogin, KeUIWindow) {
  KEST_FIELDS(m_txAbout, m_txGuest, m_ScGuests);
  KEST_HANDLERS(OnBtnGuest);
}

void KeUILogin::OnSetupView() {
  const List<StandIn::Guest> guests = StandIn::Guests();
  hasGuests = !guests.empty();
  m_txAbout->SetText(GetString(hasGuests ? kTextKeptGames : kTextFirstGuest));
  m_txGuest->SetText(GetString(hasGuests ? kTextNewGuest : kTextGuest));
  m_ScGuests->GetNode()->SetActive(hasGuests);
  m_ScGuests->GetNode()->SetSize({0, ListHeight(guests.Count())});
  m_ScGuests->SetItems(guests.Count(), [this, guests](int index, Handle<Node> cell) {
    cell->Get<KeUISLoginGuest>()->SetData(guests[index], Guarded([this, id = guests[index].id] {
                                            StandIn::UseGuest(id);
                                            LogIn();
                                          }));
  });
}

// With no game kept here, the guest is the one this computer already has, whose game she may not have begun.
void KeUILogin::OnBtnGuest() {
  if (hasGuests) StandIn::UseNewGuest();
  LogIn();
}

void KeUILogin::LogIn() {
  const Handle<KeTitleProcess> process = KeTitleProcess::Find();
  if (!process) return;
  process->SetLoginStatus(KeTitleProcess::ELoginStatus::LoginPlatform);
  process->CheckLoginStatus();
  Close();
}

}  // namespace kest
