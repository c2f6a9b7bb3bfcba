#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

#include "protocol/core/tutorial.h"
#include "protocol/shop_event/mail.h"
#include "server/handlers/store_state.h"
#include "server/host/account_store.h"
#include "support/server_test.h"

namespace kest::test {

// What the tests of the store's files share: where its files lie, the figures they compare, and the data folder kept
// beside the test's, to be put back before each case as a kill leaves it.
class StoreTest : public ServerTest {
 protected:
  std::filesystem::path Accounts() { return folder / "accounts"; }
  std::filesystem::path Database(const std::string& id = "tester") {
    return Accounts() / (server::AccountStore::KeyOf(id, 1) + ".db");
  }
  std::filesystem::path Book() { return folder / "orders.db"; }
  std::filesystem::path Prepared() {
    return folder.Path().parent_path() / (folder.Path().filename().string() + "-prepared");
  }
  int GroupId() {
    return Game().Read([](server::Call& call) { return call.State<TutorialProto>().group_id; });
  }
  void SetGroupId(int id) {
    Game().Edit([id](server::Call& call) { call.State<TutorialProto>().group_id = id; });
  }
  // The mails that tell her of a restore.
  std::size_t Told() {
    return Game().Read([](server::Call& call) {
      return static_cast<std::size_t>(std::ranges::count(call.account.mail_list, 14, &MailProto::meta_id));
    });
  }
  bool HasSettled(const std::string& order) {
    return Game().Read(
        [&](server::Call& call) { return call.State<server::StoreState>().settled_orders.Contains(order); });
  }
  // Her account backed up with group 7 (with an order before it, if asked), then changed to group 8 with an order
  // since. Gives her mails.
  std::size_t ChangeSinceTheBackup(bool isSettledBefore = false) {
    LogInDemo();
    SetGroupId(7);
    if (isSettledBefore) Settle("before the backup");
    Start(true);
    Game().AwaitBackups();
    LogInDemo();
    Settle("since the backup");
    SetGroupId(8);
    return Mails();
  }
  // The data folder as it is now, kept to be put back.
  void KeepPrepared() {
    std::filesystem::remove_all(Prepared());
    std::filesystem::copy(folder.Path(), Prepared(), std::filesystem::copy_options::recursive);
  }
  // The data folder as prepared, as a kill leaves it.
  void PutBack() {
    Stop();
    std::filesystem::remove_all(folder.Path());
    std::filesystem::copy(Prepared(), folder.Path(), std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    Stop();
    std::filesystem::remove_all(Prepared());
  }
};

}  // namespace kest::test
