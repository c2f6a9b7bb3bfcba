#pragma once

#include <string>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class Text;

// An emoticon of the picker; picking it puts it beside the next message.
class KeUISItemEmoticon : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetEmoticon(Ref<KeTableEmoticonData> row);
  void OnBtnEmoticon();

 private:
  Handle<Image> m_ImgIcon;
  Ref<KeTableEmoticonData> m_TableEmoticon;
};

// A speech bubble of the picker. The choice holds for every later message, on both channels, and across restarts.
class KeUISItemSpeechBubble : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetSpeechBubble(Ref<KeTableEmoticonData> row);
  void OnBtnSpeechBubble();
  int Id() const { return m_iSpeechBubbleiD; }
  void ShowChosen(int chosenId) { SetActiveIfAny(m_goText, chosenId == m_iSpeechBubbleiD); }

 private:
  int m_iSpeechBubbleiD = 0;
  Handle<Image> m_ImgIcon;
  Handle<Node> m_goText;
};

// The picker of the chat window: a page of emoticons and one of speech bubbles.
class KeUIChatItemList : public Component {
  KEST_COMPONENT;

 public:
  enum class ETab { Emoticon, SpeechBubble };

  void OnBtnTabEmoticon() { ShowPage(ETab::Emoticon); }
  void OnBtnTabSpeechBubble() { ShowPage(ETab::SpeechBubble); }
  void OnBtnClose();

 private:
  void OnEnable() override { ShowPage(ETab::Emoticon); }
  void ShowPage(ETab tab);

  Handle<Node> m_goEmoticon;
  Handle<Node> m_goSpeechBubble;
  Handle<Node> m_ImgTabEmoticon;
  Handle<Node> m_ImgTabSpeechBubble;
  Handle<Node> m_trEmoticonRoot;
  Handle<Node> m_trSpeechBubbleRoot;
  ETab m_ETab = ETab::Emoticon;
};

// A list of banned words (KeDefine::UI_CHATMSG_BAN). The input check names the word instead, so nothing opens it yet.
class KeUISChatBanMsg : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetChatBan(const List<std::string>& words);

 private:
  void OnBtnClose() { Close(); }

  List<Handle<Text>> m_txListBan;
};

}  // namespace kest
