/*
 * Compares the player's level and cleared hunt with the ContentsOpen rows and sets a window's
 * buttons to match. The window check picks the rows by prefab name, SetContentsOpen switches their
 * buttons, and ExplainOnClick ties a locked one to the message of OnBtn_ContentsOpen. Progress is
 * read only during a check, so a window that stays open needs another one to show a change.
 */
#include "title/contents_open_manager.h"

#include "core/debug.h"
#include "core/singleton_making.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/text/strings.h"
#include "engine/widgets/button.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/window_parts.h"

namespace kest {

KEST_SINGLETON(KeContentsOpenManager);
namespace {

constexpr char kLogTag[] = "KeContentsOpenController/SetContentsOpen";

// An empty path means that the row names no such button and gives null quietly; a path that leads
// nowhere is logged.
Handle<Node> FindButton(Handle<Node> window, const std::string& prefab, std::string_view kind,
                        const std::string& path) {
  if (path.empty()) return nullptr;
  const Handle<Node> button = window->Find(path);
  if (!button) KeDebug::LogWarning(Format("prefab: {0}, {1} {2} not found.", prefab, kind, path), kLogTag);
  return button;
}

}  // namespace

bool KeContentsOpenManager::CheckContentsOpen(const Ref<KeTableContentsOpenData>& row) {
  const Ref<KeUserData> user = KeDataManager::Instance().User;
  // Both limits are inclusive and both must be met: with Lv 10 and Stage 105, a player of level 10
  // whose ClearHuntId is 104 is still locked out. Without a user everything is locked.
  return row && user && user->Lv.Value() >= row->Lv && user->ClearHuntId.Value() >= row->Stage;
}

bool KeContentsOpenManager::CheckContentsOpen(EContentsOpen content) {
  return CheckContentsOpen(KeTableManager::Instance().ContentsOpen()[content]);
}

void KeContentsOpenManager::CheckContentsOpen(Handle<Node> window) {
  // An instance named "Shop(Clone)" has to match a row whose Prefab is "Shop".
  const std::string prefab = Replace(window->Name(), "(Clone)", "");
  for (const auto row : KeTableManager::Instance().ContentsOpen()) {
    if (row->Prefab == prefab) SetContentsOpen(row, window);
  }
}

void KeContentsOpenManager::SetContentsOpen(const Ref<KeTableContentsOpenData>& row, Handle<Node> window) {
  const Handle<Node> disabled = FindButton(window, row->Prefab, "disable button", row->BtnDisable);
  const Handle<Node> button = FindButton(window, row->Prefab, "button", row->Btn);
  // Rows of other types leave their buttons as they are, but the lookups above have already logged
  // a wrong path.
  if (row->OpenType != EContentsOpenType::MsgOn && row->OpenType != EContentsOpenType::Hidden) return;

  const bool isOpen = CheckContentsOpen(row);
  const bool explains = !isOpen && row->OpenType == EContentsOpenType::MsgOn;
  // Open shows only the button, locked with MsgOn only the disabled one, and locked with Hidden
  // neither.
  SetActiveIfAny(button, isOpen);
  SetActiveIfAny(disabled, explains);
  if (explains && disabled) ExplainOnClick(row, disabled);
}

void KeContentsOpenManager::ExplainOnClick(const Ref<KeTableContentsOpenData>& row, Handle<Node> disabledButton) {
  if (const Handle<Button> button = disabledButton->Get<Button>()) {
    // The earlier subscription ends before the new one replaces it. The handler holds its own
    // reference to the row, so it still works after the tables are reloaded.
    explanations[row->Id].Dispose();
    explanations[row->Id] = button->onClick.Subscribe([row] { OnBtn_ContentsOpen(*row); });
  }
  if (const Handle<KeUIOpenWindow> opener = disabledButton->Get<KeUIOpenWindow>()) {
    KeDebug::LogWarning("You must destroy KeUIOpenWindow component in " + row->BtnDisable, kLogTag);
    opener->Destroy();
  }
}

void KeContentsOpenManager::OnBtn_ContentsOpen(const KeTableContentsOpenData& row) {
  std::vector<FormatArg> needs;
  // A need of 0 takes no argument, so the numbering shifts: with both needs $0 is the level and $1
  // the hunt's name, but with Lv 0 the name is $0. The row's message must be written to suit.
  if (row.Lv != 0) needs.emplace_back(row.Lv);
  if (row.Stage != 0) {
    const auto stage = KeTableManager::Instance().Hunt()[row.Stage];
    if (!stage) return;
    needs.emplace_back(GetString(stage->Name));
  }
  if (!needs.empty()) KeUIUtils::DrawLineMsg(GetStringWith(row.Message, needs));
}

}  // namespace kest
