/*
 * Lists the hunting grounds and lets the player fight their bosses again for a ticket. The main
 * window builds one cell for each ground and decides whether it is behind the player; the cell
 * looks up the stage to retry and locks itself if there is none. From a cell, the buttons lead to
 * the boss party check, to the ticket refill when tickets are short, or to a preview of the
 * rewards.
 */
#include "assets/asset_manager.h"
#include "content/hunt/boss_start.h"
#include "content/hunt/boss_ticket_window.h"
#include "content/hunt/hunt_progress.h"
#include "core/define/asset_paths.h"
#include "data/data_manager.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/lobby/quest.h"
#include "home/rewards/reward_preview.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextRetryRewards = 2000582;

}  // namespace

// One hunting ground in the list. It keeps the stage whose boss can be retried, and both buttons
// work from that.
class KeUISBossRetryItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // A hunting ground without a stage to retry stays locked.
  void Init(const KeTableHuntGrpData& group, bool isEnable) {
    // The first stage of the ground that is marked for a retry, or null if none is.
    m_tableBossStage =
        KeTableManager::Instance().Hunt().GetHuntGrp(group.Id).Find([](const auto& row) { return row->BossRetry; });
    const int piece = m_tableBossStage ? m_tableBossStage->CharPiece : 0;
    m_txName->SetText(GetString(group.Name));
    KeUIUtils::SetImage(Format("SpriteBG/Stage/Img_BossMapList_{0}", group.Id), m_imgBG);
    m_imgPiece->SetActive(piece != 0);
    HuntProgress::ShowCharPiece(piece, m_imgPiece);
    // Both button handlers use m_tableBossStage without a check, so they rely on the actions being
    // hidden while it is null.
    m_goActions->SetActive(isEnable && m_tableBossStage);
    m_goLock->SetActive(!m_goActions->IsActive());
  }

 private:
  // Found by walking up from the cell, so the cell has to stay below a KeUIBossTicketWindow.
  Handle<KeUIBossTicketWindow> Window() const { return GetNode()->GetInParents<KeUIBossTicketWindow>(); }

  void OnBtnBossRetry() {
    // Short of tickets, the tap goes to the window's own way of adding them and no fight is
    // prepared.
    if (!KeUIUtils::ReqCheckUserBossTicket()) return Window()->OnClickAddBossTicket();
    const Handle<KeUIWindow> window = Window();
    // The party setting opens above this window, but the battle gets the window before it as its
    // parent.
    CheckBossParty(window, window->PrevWindow(), m_tableBossStage->Id);
  }

  void OnBtnBossRetryReward() {
    const auto rewards = KeTableManager::Instance().RewardGroup()[m_tableBossStage->RwdGrpBoss];
    if (!rewards) return;
    const auto preview = KeUIManager::Instance().OpenPopup<KeUIRewardPreview>(KeDefine::UI_REWARD_PREVIEW, Window());
    preview->InitRwd(rewards, false);
    preview->SetDescText(GetString(kTextRetryRewards));
  }

  Handle<Text> m_txName;
  Handle<Image> m_imgPiece;
  Handle<Image> m_imgBG;
  Handle<Node> m_goLock;
  Handle<Node> m_goActions;
  Ref<KeTableHuntData> m_tableBossStage;
};

// The bosses of the hunting grounds that are behind the player, to be fought again for a ticket.
class KeUIBossRetryMain : public KeUIBossTicketWindow {
  KEST_COMPONENT;

 public:
  void Refresh() override {
    auto& assets = KeAssetManager::Instance();
    assets.PutAssetChild(m_trItemParent);
    for (const auto& group : KeTableManager::Instance().HuntGroup()) {
      // A ground opens once the next stage lies in a later one: with the next stage in ground 3,
      // grounds 1 and 2 are open. The second test opens the rest after the last stage, when no
      // later ground is left to move on to.
      assets.GetAsset<KeUISBossRetryItem>(EAssetType::UI, KeDefine::UI_BOSS_RETRY_CELL, m_trItemParent)
          ->Init(*group, group->Id < HuntProgress::NextStage()->Grp || HuntProgress::IsLastStageCleared());
    }
  }

 private:
  void OnStart() override { KeUIQuest::UpdateOnClose(*this); }

  Handle<Node> m_trItemParent;
};

KEST_REGISTER(KeUISBossRetryItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_imgPiece, m_imgBG, m_goLock, m_goActions);
  KEST_HANDLERS(OnBtnBossRetry, OnBtnBossRetryReward);
}
KEST_REGISTER(KeUIBossRetryMain, KeUIBossTicketWindow) { KEST_FIELDS(m_trItemParent); }

}  // namespace kest
