/*
 * Draws the hunting grounds as one flat list in which each ground can unfold into its stages. The
 * window builds its rows from the tables and the ids of the unfolded grounds, and the list view
 * asks it for an item by index, which becomes a ground's row or a stage's row. A click on a ground
 * changes those ids and lists the rows anew, while a stage's row can leave the list, explain its
 * piece or start its boss. Locked, cleared and current states are worked out when a row is filled,
 * so new progress shows only after it is filled again.
 */
#include "content/hunt/boss_ticket_window.h"
#include "content/hunt/hunt_manager.h"
#include "content/hunt/hunt_progress.h"
#include "data/data_manager.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/list_view.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextLevelRange = 2000709;
constexpr int kTextBackToHunt = 2002532;

// An inactive stage uses one colour for both name and level. An active one colours only its level,
// and its name keeps the colour it has.
struct StageColors {
  Color activeBg;
  Color inactiveBg;
  Color activeLevel;
  Color inactiveText;
};
constexpr StageColors kWithPiece{Color::FromBytes(0xC8, 0x79, 0x21), Color::FromBytes(0x89, 0x5C, 0x2A),
                                 Color::FromBytes(0xF0, 0xE0, 0xD6), Color::FromBytes(0xB4, 0x87, 0x5C)};
constexpr StageColors kWithoutPiece{Color::FromBytes(0x4E, 0x52, 0x5C), Color::FromBytes(0x2C, 0x2F, 0x36),
                                    Color::FromBytes(0xB2, 0xB4, 0xBA), Color::FromBytes(0x61, 0x64, 0x69)};

}  // namespace

// The row of a hunting ground, which is locked, being hunted, cleared, or cleared with a character
// piece to show.
class KeUISHuntGroup : public Component {
  KEST_COMPONENT;

 public:
  void SetItemData(const KeTableHuntGrpData& group, std::function<void()> onClick) {
    mClickHandler = std::move(onClick);
    m_txName->SetText(GetString(group.Name));
    KeUIUtils::SetImage(group.GrpBg, m_ImgBG);

    // With ground 3 being hunted, ground 2 shows its piece, or the clear mark if it has none,
    // ground 3 shows no mark, and ground 4 shows the lock. This relies on ids that rise in the
    // order of play.
    const int current = HuntProgress::NextStage()->Grp;
    const int piece = group.Id < current ? HuntProgress::CharPieceOf(group.Id) : 0;
    m_goLock->SetActive(group.Id > current);
    m_goClear->SetActive(group.Id < current && piece == 0);
    m_goPieceIcon->SetActive(piece != 0);
    HuntProgress::ShowCharPiece(piece, m_goPieceIcon->Find("Icon")->Get<Image>());
  }

 private:
  // The action refills this very row.
  void OnButtonClicked() {
    // Calls a copy, because SetItemData assigns mClickHandler and would otherwise destroy the
    // function while it is still running.
    if (const auto action = mClickHandler) action();
  }

  Handle<Text> m_txName;
  Handle<Image> m_ImgBG;
  Handle<Node> m_goClear;
  Handle<Node> m_goPieceIcon;
  Handle<Node> m_goLock;
  std::function<void()> mClickHandler;
};

// The row of one stage. It has an active and an inactive face, of which exactly one is shown.
class KeUISHunt : public Component {
  KEST_COMPONENT;

 public:
  void SetHunt(Ref<KeTableHuntData> stage) {
    tableHunt = stage;
    // This is the id of the stage being hunted. If it is 12, stage 11 shows the active face, stage
    // 12 the active face with the mark of the running hunt, and stage 13 the inactive face.
    const int next = KeDataManager::ClearHuntID();
    m_goActive->SetActive(stage->Id <= next);
    m_goInactive->SetActive(stage->Id > next);
    m_goHungIng->SetActive(stage->Id == next);

    // Both faces are filled, though one is hidden. Their text colours differ in kind, so they are
    // set here and not in ShowFace.
    const StageColors& colors = stage->CharPiece != 0 ? kWithPiece : kWithoutPiece;
    ShowFace(m_goActive, colors.activeBg, m_txActHuntName, m_txActLv, m_imgActIcon);
    ShowFace(m_goInactive, colors.inactiveBg, m_txInactHuntName, m_txInactLv, m_imgInactIcon);
    m_txActLv->SetColor(colors.activeLevel);
    m_txInactHuntName->SetColor(colors.inactiveText);
    m_txInactLv->SetColor(colors.inactiveText);
  }

 private:
  // Reads tableHunt, so SetHunt has to store the stage before calling this. Border and icon frame
  // are both hidden for a stage without a piece.
  void ShowFace(Handle<Node> face, Color color, Handle<Text> name, Handle<Text> level, Handle<Image> icon) const {
    name->SetText(GetString(tableHunt->Name));
    level->SetText(GetString(kTextLevelRange, tableHunt->LvMin, tableHunt->LvMax));
    face->Find("Bg")->Get<Image>()->SetColor(color);
    face->Find("Bg/Border")->SetActive(tableHunt->CharPiece != 0);
    icon->GetNode()->Parent()->SetActive(tableHunt->CharPiece != 0);
    HuntProgress::ShowCharPiece(tableHunt->CharPiece, icon);
  }

  // The hunt always runs at the next stage, so all that is left to choose is leaving the list.
  void OnBtnHunt() {
    if (tableHunt->Id == KeDataManager::ClearHuntID()) return;
    // The box may be answered after this row is gone, which is why the action that captures `this`
    // is Guarded.
    KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextBackToHunt), EMessageBox::Ok_Cancel,
                              Guarded([this] { CloseList(); }));
  }

  void OnBtnCharPiece() {
    const int piece = tableHunt->CharPiece;
    // The tooltip belongs at the icon the player sees, so the visible face decides which of the
    // two is passed.
    OpenItemTooltip(KeUIUtils::GetItemName(RwdType::CharPiece, piece),
                    KeUIUtils::GetItemDesc(RwdType::CharPiece, piece),
                    (m_goActive->IsActive() ? m_imgActIcon : m_imgInactIcon)->GetNode());
  }

  void OnBtnHuntBoss() {
    // TryBoss puts its windows above the hunt, so the list closes first and does not lie between
    // them.
    CloseList();
    KeHuntManager::Instance().TryBoss(tableHunt->Id);
  }

  void CloseList() const {
    if (const auto list = GetNode()->GetInParents<KeUIWindow>()) list->Close();
  }

  Handle<Node> m_goActive;
  Handle<Text> m_txActHuntName;
  Handle<Text> m_txActLv;
  Handle<Image> m_imgActIcon;
  Handle<Node> m_goInactive;
  Handle<Text> m_txInactHuntName;
  Handle<Text> m_txInactLv;
  Handle<Image> m_imgInactIcon;
  Handle<Node> m_goHungIng;
  Ref<KeTableHuntData> tableHunt;
};

// The hunting grounds, each of which unfolds into its stages.
class KeUIBattleHuntList : public KeUIBossTicketWindow {
  KEST_COMPONENT;

 public:
  // Starts over with only the current ground unfolded, so grounds that the player unfolded by hand
  // fold up again.
  void Refresh() override {
    const auto next = HuntProgress::NextStage();
    expandedGroups = {next->Grp};
    ListRows();
    mLoopHuntTreeList->Init(rows.Count(), [this](int index) { return OnGetItemByIndex(index); });
    // Keeps some rows above the current stage in view. Number 5 puts stage 3 at the top, number 2
    // gives 0 and so the ground's own row, and number 1 gives -1, which FocusMove raises to 1.
    FocusMove(next->Grp, next->Num - 2);
  }

 private:
  // Without a stage it is the group's own row.
  struct Row {
    Ref<KeTableHuntGrpData> group;
    Ref<KeTableHuntData> stage;
  };

  // Puts each ground ahead of its stages, in table order. Three grounds with one unfolded into 10
  // stages make 13 rows. The list view does not learn of the new count here, so the caller must
  // pass it on.
  void ListRows() {
    const auto& tables = KeTableManager::Instance();
    rows.clear();
    for (const auto& group : tables.HuntGroup()) {
      rows.push_back({group, nullptr});
      if (!expandedGroups.Contains(group->Id)) continue;
      for (const auto& stage : tables.Hunt().GetHuntGrp(group->Id)) rows.push_back({group, stage});
    }
  }

  // Brings the stage with that number to the top; 0 is the group's own row.
  void FocusMove(int groupId, int stageNum) {
    const int first = rows.IndexWhere([&](const Row& row) { return row.group->Id == groupId; });
    // The ground's own row is the first match, so adding n lands on stage n, provided that the
    // ground is unfolded and its stages are numbered from 1 without gaps.
    if (first >= 0) mLoopHuntTreeList->MoveTo(first + (stageNum == 0 ? 0 : std::max(stageNum, 1)));
  }

  Handle<Node> OnGetItemByIndex(int index) {
    const Row& row = rows[index];
    // The name chooses the kind of item, and it must agree with the component fetched from the
    // item below.
    const Handle<Node> item = mLoopHuntTreeList->NewItem(row.stage ? "Hunt_Hunt" : "Hunt_Group");
    if (row.stage) {
      item->Get<KeUISHunt>()->SetHunt(row.stage);
    } else {
      // Captures the id and not the row, because a click leads to ListRows, which clears the rows
      // and would leave a reference dangling.
      item->Get<KeUISHuntGroup>()->SetItemData(*row.group, [this, id = row.group->Id] { OnExpandClicked(id); });
    }
    return item;
  }

  void OnExpandClicked(int groupId) {
    // Remove tells whether the id was there, so a single call folds an unfolded ground, and a
    // failed one means that it has to be unfolded.
    if (!expandedGroups.Remove(groupId)) expandedGroups.push_back(groupId);
    ListRows();
    mLoopHuntTreeList->SetCount(rows.Count());
  }

  Handle<ListView> mLoopHuntTreeList;
  // Holds ground ids rather than row indices, which shift whenever a ground above folds or
  // unfolds.
  List<int> expandedGroups;
  List<Row> rows;
};

KEST_REGISTER(KeUISHuntGroup, Component) {
  KEST_FIELDS(m_txName, m_ImgBG, m_goClear, m_goPieceIcon, m_goLock);
  KEST_HANDLERS(OnButtonClicked);
}
KEST_REGISTER(KeUISHunt, Component) {
  KEST_FIELDS(m_goActive, m_txActHuntName, m_txActLv, m_imgActIcon, m_goInactive, m_txInactHuntName, m_txInactLv,
              m_imgInactIcon, m_goHungIng);
  KEST_HANDLERS(OnBtnHunt, OnBtnCharPiece, OnBtnHuntBoss);
}
KEST_REGISTER(KeUIBattleHuntList, KeUIBossTicketWindow) { KEST_FIELDS(mLoopHuntTreeList); }

}  // namespace kest
