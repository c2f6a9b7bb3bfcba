#pragma once

#include "engine/base/nullable_string.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class ListView;

// The values are those of the Mail table's Tab column.
enum class EMailTab { All, Normal, Guild, System };

// The mailbox, which is fetched anew at every opening.
class KeUIMailMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISMailItem;
  static LookupKey<KeUIMailMain> PartKey() { return {}; }

 public:
  // Claims what these mails carry, and deletes them.
  Task<> MailRewardAsync(List<NullableString> mailIdxList);

 private:
  void OnSetupView() override;
  Task<> MailInfoAsync();

  void OnBtnTabAll() { SelectTab(EMailTab::All); }
  void OnBtnTabNormal() { SelectTab(EMailTab::Normal); }
  void OnBtnTabSystem() { SelectTab(EMailTab::System); }
  void OnBtnTabGuild() { SelectTab(EMailTab::Guild); }
  void OnBtnAllReward();
  void OnBtnAllRemoveMail();
  void OnBtnClose() { Close(); }

  void SelectTab(EMailTab tab);
  void SetMail(bool keepPosition);
  List<Ref<MailProto>> GetMailList() const;
  List<NullableString> MailsWhere(bool (*matches)(const MailProto&)) const;

  Handle<Image> m_imgAllTab;
  Handle<Image> m_imgNormalTab;
  Handle<Image> m_imgSystemTab;
  Handle<Image> m_imgGuildTab;
  Handle<Node> trEmpty;
  Handle<ListView> m_ScList;

  EMailTab m_eMailType = EMailTab::All;
  List<Ref<MailProto>> mailbox;
  // The current tab's, newest first.
  List<Ref<MailProto>> m_ListMailScroll;
};

}  // namespace kest
