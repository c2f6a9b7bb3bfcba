/*
 * Fills the chat's picker and carries its picks onward. Showing a page clears its root and asks
 * for one icon for each Emoticon table row of that page's type. A picked emoticon waits in
 * KeChatManager for the next message and appears in the chat window's preview, while a picked
 * bubble stays in force there until another is chosen. The banned-word window stands apart and
 * only fills its text slots.
 */
#include "home/chat/chat_items.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/chat/chat_main.h"
#include "home/chat/chat_manager.h"
#include "tables/catalogue/presentation_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/images.h"

namespace kest {

KEST_REGISTER(KeUISItemEmoticon, KeAssetUI) {
  KEST_FIELDS(m_ImgIcon);
  KEST_HANDLERS(OnBtnEmoticon);
}

void KeUISItemEmoticon::SetEmoticon(Ref<KeTableEmoticonData> row) {
  m_TableEmoticon = std::move(row);
  if (m_TableEmoticon) KeUIUtils::SetTableIconImage(m_TableEmoticon->Icon, m_ImgIcon);
}

void KeUISItemEmoticon::OnBtnEmoticon() {
  if (!m_TableEmoticon) return;
  KeChatManager::Instance().SetPrevEmoticon(m_TableEmoticon->Id);
  // Hidden directly, not by its close button, which would drop the pick.
  if (const auto picker = GetNode()->GetInParents<KeUIChatItemList>()) picker->GetNode()->SetActive(false);
  if (const auto chat = GetNode()->GetInParents<KeUIChatMain>(KeUIChatMain::PartKey()))
    chat->OpenPrevEmoticon(m_TableEmoticon);
}

KEST_REGISTER(KeUISItemSpeechBubble, KeAssetUI) {
  KEST_FIELDS(m_ImgIcon, m_goText);
  KEST_HANDLERS(OnBtnSpeechBubble);
}

void KeUISItemSpeechBubble::SetSpeechBubble(Ref<KeTableEmoticonData> row) {
  if (!row) return;
  m_iSpeechBubbleiD = row->Id;
  KeUIUtils::SetTableIconImage(row->Icon, m_ImgIcon);
  ShowChosen(KeChatManager::Instance().GetSpeechBubbleid());
}

void KeUISItemSpeechBubble::OnBtnSpeechBubble() {
  KeChatManager::Instance().SetSpeechBubbleid(m_iSpeechBubbleiD);
  const auto picker = GetNode()->GetInParents<KeUIChatItemList>();
  // Outside a picker there are no sibling icons to unmark, so this one alone is updated.
  if (!picker) return ShowChosen(m_iSpeechBubbleiD);
  // Each icon compares its own id with the new choice, so one pass clears the old mark and sets
  // the new one.
  for (const auto& icon : picker->GetNode()->GetAllInChildren<KeUISItemSpeechBubble>())
    icon->ShowChosen(m_iSpeechBubbleiD);
}

KEST_REGISTER(KeUIChatItemList, Component) {
  KEST_FIELDS(m_goEmoticon, m_goSpeechBubble, m_trEmoticonRoot, m_trSpeechBubbleRoot);
  KEST_OPTIONAL_FIELDS(m_ImgTabEmoticon, m_ImgTabSpeechBubble);
  KEST_HANDLERS(OnBtnTabEmoticon, OnBtnTabSpeechBubble, OnBtnClose);
}

void KeUIChatItemList::OnBtnClose() {
  // Zero means no emoticon: OnBtnSendMsg adds an id to the text only when it differs from zero.
  KeChatManager::Instance().SetPrevEmoticon(0);
  GetNode()->SetActive(false);
}

void KeUIChatItemList::ShowPage(ETab tab) {
  m_ETab = tab;
  // The Emoticon table's Type of the rows that each page lists.
  constexpr int kEmoticonType = 1;
  constexpr int kSpeechBubbleType = 2;
  const bool isEmoticons = tab == ETab::Emoticon;
  const int type = isEmoticons ? kEmoticonType : kSpeechBubbleType;
  m_goEmoticon->SetActive(isEmoticons);
  m_goSpeechBubble->SetActive(!isEmoticons);
  // The tab images are optional fields, so the layout may lack them.
  SetActiveIfAny(m_ImgTabEmoticon, isEmoticons);
  SetActiveIfAny(m_ImgTabSpeechBubble, !isEmoticons);
  const Handle<Node> root = isEmoticons ? m_trEmoticonRoot : m_trSpeechBubbleRoot;
  KeAssetManager& assets = KeAssetManager::Instance();
  // Must come before the loop: OnEnable and both tabs run ShowPage again, and icons would
  // otherwise pile up under the root.
  assets.PutAssetChild(root);
  for (const auto& row : KeTableManager::Instance().Emoticon()) {
    if (row->Type != type) continue;
    if (isEmoticons) {
      if (const auto icon = assets.GetAsset<KeUISItemEmoticon>(EAssetType::UI, KeDefine::UI_ITEM_EMOTICON, root))
        icon->SetEmoticon(row);
    } else if (const auto icon =
                   assets.GetAsset<KeUISItemSpeechBubble>(EAssetType::UI, KeDefine::UI_ITEM_SPEECHBUBBLE, root)) {
      icon->SetSpeechBubble(row);
    }
  }
}

KEST_REGISTER(KeUISChatBanMsg, KeUIWindow) {
  KEST_FIELDS(m_txListBan);
  KEST_HANDLERS(OnBtnClose);
}

void KeUISChatBanMsg::SetChatBan(const List<std::string>& words) {
  // Hiding all slots first keeps a shorter list from leaving words of a longer one. With five
  // slots, three words fill the first three, and of seven words the last two are left out.
  for (const auto& slot : m_txListBan) slot->SetActive(false);
  for (int i = 0; i < words.Count() && i < m_txListBan.Count(); ++i) {
    m_txListBan[i]->SetActive(true);
    m_txListBan[i]->SetText(words[i]);
  }
}

}  // namespace kest
