/*
 * Formats the labels of game servers and runs the window in which the player picks one. On
 * opening, the window shows the selected server and either requests the lists or reuses the groups
 * it already has; GroupAction then fills both scroll views from the lists kept in KeDataManager. A
 * tap runs the action stored in the cell, which leads to GroupAction for a group and to Pick for a
 * server. Pick stores the choice in SelectServer and, after a short delay, closes the window and
 * presses the title's start button, which reads that choice back.
 */
#include "title/server_list.h"

#include "data/data_manager.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/core/account.h"
#include "tables/client/text.h"
#include "title/title_main.h"
#include "title/title_process.h"
#include "ui/scroll/sc_view.h"

namespace kest {
namespace {

// Stands in the group list for the player's own servers, which come from ServerListUser instead of
// a match on the server's group.
constexpr int kMyServersGroup = -1;
constexpr int kNewServerTag = 1;
constexpr double kSecondsBeforeStart = 0.5;
constexpr int kTextOwners = 9007014;

List<Ref<ServerProto>> NewestFirst(const List<Ref<ServerProto>>& servers) {
  // Null entries go first, because the sort below and the callers dereference each server.
  List<Ref<ServerProto>> sorted = servers.Where([](const Ref<ServerProto>& server) { return bool(server); });
  std::ranges::sort(sorted, std::greater(), [](const Ref<ServerProto>& server) { return server->server_idx; });
  return sorted;
}

}  // namespace

std::string ServerGroupName(int group) {
  return group == kMyServersGroup ? GetString(2100026) : GetString(2100027, group);
}

// Padded to three digits, so index 7 reads 007.
std::string ServerNumber(const ServerProto& server) { return GetString(2100028, ToString(server.server_idx, "D3")); }

std::string GameOwners(const PlayerString& fatherName, const PlayerString& daughterName) {
  // One name is enough for a label; the result is empty just when both are missing.
  if (fatherName.empty() && daughterName.empty()) return {};
  return GetString(kTextOwners, fatherName, daughterName);
}

std::string GameOwners(const ServerProto& server) { return GameOwners(server.user_name, server.char_name); }

class KeUISServerListGroupItem : public Component {
  KEST_COMPONENT;

 public:
  void SetData(int group, std::function<void()> action, bool selected) {
    clkAction = std::move(action);
    m_TextServerGroupName->SetText(ServerGroupName(group));
    m_goCheck->SetActive(selected);
  }

 private:
  // The action refills this very cell.
  void OnBtnClick() {
    // Refilling runs SetData, which assigns clkAction. The copy keeps the running function alive
    // until it returns.
    if (const auto action = clkAction) action();
  }

  Handle<Text> m_TextServerGroupName;
  Handle<Node> m_goCheck;
  std::function<void()> clkAction;
};

class KeUISServerListItem : public Component {
  KEST_COMPONENT;

 public:
  // The action says whether the tap counted.
  void SetData(const ServerProto& server, std::function<bool()> action) {
    clkAction = std::move(action);
    m_TextServerGroupName->SetText(ServerGroupName(server.group));
    m_TextServerNumber->SetText(ServerNumber(server));
    m_TextLevel->SetText(GetString(2100031, server.lv));
    // A level of 0 means the player has no game on this server, so neither a level nor an owner is
    // shown.
    m_goLevel->SetActive(server.lv != 0);
    m_TextWhose->SetText(GameOwners(server));
    m_TextWhose->SetActive(server.lv != 0);
    m_goCheck->SetActive(false);
    ShowSpecialIcon(server.tag);
  }

 private:
  // A tag of 0 or less hides the whole badge, whatever its children are set to. Tag 1 shows the
  // red icon, and a higher one, such as 2, the green icon with the other text.
  void ShowSpecialIcon(int tag) {
    m_goNew->SetActive(tag > 0);
    m_goNew->GetInChildren<Text>()->SetText(GetString(tag == kNewServerTag ? 2000057 : 2100023));
    m_goNew->Find("IconRed")->SetActive(tag == kNewServerTag);
    m_goNew->Find("IconGreen")->SetActive(tag != kNewServerTag);
  }

  void OnBtnClick() {
    // Pick refuses a second tap, so the check mark stays on the server that was taken.
    if (clkAction && clkAction()) m_goCheck->SetActive(true);
  }

  Handle<Text> m_TextServerGroupName;
  Handle<Text> m_TextServerNumber;
  Handle<Text> m_TextLevel;
  Handle<Node> m_goLevel;
  Handle<Text> m_TextWhose;
  Handle<Node> m_goNew;
  Handle<Node> m_goCheck;
  std::function<bool()> clkAction;
};

// The servers by group. Picking one starts the game on it.
class KeUIServerListEx : public KeUIWindow {
  KEST_COMPONENT;

  void OnSetupView() override {
    // Pick leaves this set, so it has to be cleared for a window that opens again.
    IsClicked = false;
    // ShowServer dereferences the server, so SelectServer must be set before the window opens; the
    // title's login does that.
    ShowServer(m_PlayingServer, KeDataManager::Instance().SelectServer);
    // A failed request leaves the group list empty, so the next opening asks again.
    serverGroupList.empty() ? void(ServerInfoAsync()) : GroupAction(kMyServersGroup);
  }

  Task<> ServerInfoAsync() {
    const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, ServerInfoReq{});
    if (result != KTResult::KTR_SUCCESS) co_return;

    KeDataManager::Instance().ServerList = res->server_list;
    KeDataManager::Instance().ServerListUser = res->user_server_list;
    serverGroupList = {kMyServersGroup};
    // Groups keep the order of their first server: groups 2, 1, 2 give the list -1, 2, 1.
    for (const Ref<ServerProto>& server : res->server_list) {
      if (server && !serverGroupList.Contains(server->group)) serverGroupList.push_back(server->group);
    }
    if (context.IsValid()) GroupAction(kMyServersGroup);
  }

  // Redraws both columns for the chosen group. Each group cell gets an action that calls this
  // method again with its own group, which is how the check mark moves.
  void GroupAction(int chosen) {
    m_ScViewServerGroup->SetItems(
        serverGroupList.Count(),
        [this, chosen](int index, Handle<Node> cell) {
          const int group = serverGroupList[index];
          cell->Get<KeUISServerListGroupItem>()->SetData(group, Guarded([this, group] { GroupAction(group); }),
                                                         group == chosen);
        },
        chosen == kMyServersGroup);

    const KeDataManager& data = KeDataManager::Instance();
    const List<Ref<ServerProto>> servers =
        chosen == kMyServersGroup
            ? NewestFirst(data.ServerListUser)
            : NewestFirst(data.ServerList).Where([&](const auto& server) { return server->group == chosen; });
    // The list is captured by value, so a cell filled after this method has returned still finds
    // its server.
    m_ScViewServerList->SetItems(servers.Count(), [this, servers](int index, Handle<Node> cell) {
      ShowServer(cell->Get<KeUISServerListItem>(), servers[index]);
    });
  }

  void ShowServer(Handle<KeUISServerListItem> cell, Ref<ServerProto> server) {
    cell->SetData(*server, [self = Handle(this), server] { return self && self->Pick(server); });
  }

  bool Pick(Ref<ServerProto> server) {
    // The exchange raises the flag and returns its old value, so one tap gets through and later
    // ones during the delay get false.
    if (std::exchange(IsClicked, true)) return false;
    KeDataManager::Instance().SelectServer = server;
    CallAfter(this, kSecondsBeforeStart, [this] {
      Close();
      // The start button's handler reads SelectServer, so the choice has to be stored before this
      // call.
      KeTitleProcess::Find()->TitleWindow()->OnBtnGameStart();
    });
    return true;
  }

  Handle<KeUIScView> m_ScViewServerGroup;
  Handle<KeUIScView> m_ScViewServerList;
  Handle<KeUISServerListItem> m_PlayingServer;
  List<int> serverGroupList;
  bool IsClicked = false;
};

KEST_REGISTER(KeUISServerListGroupItem, Component) {
  KEST_FIELDS(m_TextServerGroupName, m_goCheck);
  KEST_HANDLERS(OnBtnClick);
}
KEST_REGISTER(KeUISServerListItem, Component) {
  KEST_FIELDS(m_TextServerGroupName, m_TextServerNumber, m_TextLevel, m_goLevel, m_TextWhose, m_goNew, m_goCheck);
  KEST_HANDLERS(OnBtnClick);
}
KEST_REGISTER(KeUIServerListEx, KeUIWindow) { KEST_FIELDS(m_ScViewServerGroup, m_ScViewServerList, m_PlayingServer); }

}  // namespace kest
