/*
 * Shows message boxes, short line messages and notice banners, and subscribes to the events that
 * ask for them. A box replaces the open one of the same template, and its answer comes back
 * through callbacks or, in DrawMessageBoxAsync, as a value awaited until the box is done. Line
 * messages share one slot, m_goLineMsg, so a new one destroys the last, whichever layer it was on.
 * ListenForNotices ties data gains, server errors and refused input to these same calls, and has
 * to run before such events can be shown.
 */
#include "ui/utils/messages.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/input_utils.h"
#include "core/utils/transform_utils.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "engine/async/wait.h"
#include "engine/resources/resources.h"
#include "net/server_error_code.h"
#include "ui/messages/message_box.h"
#include "ui/messages/message_line.h"
#include "ui/messages/notices.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIHome;

namespace {

constexpr char kClientNoticePath[] = "Common/Notice_Client";

Handle<Node> m_goLineMsg;

template <class Box>
Handle<Box> ReplaceBox(std::string_view path, EUIOpenType layer) {
  KeUIManager& manager = KeUIManager::Instance();
  const KeUIWindowRef last = manager.Get(Resources::NameOf(path));
  if (last.IsOpened()) last.Close();
  const Handle<Box> box = manager.Open<Box>(path, layer);
  // One that had yet to open is taken over, and may have been meant for another layer.
  if (box) box->GetNode()->SetParent(manager.GetUIRoot(layer));
  return box;
}

Handle<KeUIWindow> OpenBox(std::string_view title, std::string_view text, EMessageBox kind,
                           std::function<void()> okayAction, std::function<void()> cancelAction, EUIOpenType layer,
                           std::string_view desc) {
  // One that cannot open, as when its scene is closing, closes at once for whoever asked.
  if (kind == EMessageBox::Ok) {
    const auto box = ReplaceBox<KeUIMessageOK>(KeDefine::MESSAGE_OK, layer);
    if (box) {
      box->DrawMessageBox(title, text, desc, std::move(okayAction));
    } else if (okayAction) {
      okayAction();
    }
    return box;
  }
  // Any other kind opens nothing and calls neither action.
  if (kind != EMessageBox::Ok_Cancel) return nullptr;
  const auto box = ReplaceBox<KeUIMessageOKCancel>(KeDefine::MESSAGE_YESNO, layer);
  if (box) {
    box->DrawMessageBox(title, text, desc, std::move(okayAction), std::move(cancelAction));
  } else if (cancelAction) {
    cancelAction();
  }
  return box;
}

Handle<KeUIMessageLine> ReplaceLineMsg(EUIOpenType layer, std::string_view path = KeDefine::LINE_MESSAGE) {
  // The slot is emptied before the node is destroyed, so it holds no dead handle if the new line
  // cannot be made below.
  if (const Handle<Node> last = std::exchange(m_goLineMsg, nullptr)) last->DestroyNow();
  const Handle<Node> root = KeUIManager::Instance().GetUIRoot(layer);
  if (root) m_goLineMsg = KeAssetManager::Instance().GetAsset(EAssetType::UI, path, root);
  if (!m_goLineMsg) return nullptr;
  KeTransformUtils::SetLayerRecursively(m_goLineMsg, root->Layer());
  return m_goLineMsg->Get<KeUIMessageLine>();
}

Handle<KeUIMessageLine> DrawCharParameter(std::string_view path, Ref<CharParamProto> before, Ref<CharParamProto> after,
                                          bool isEquip) {
  const Handle<KeUIMessageLine> lines = ReplaceLineMsg(EUIOpenType::Notice, path);
  if (!lines) return nullptr;
  lines->InitCharParamMsg();
  lines->CharParamMsg(before, after, isEquip);
  return lines;
}

}  // namespace

void KeUIUtils::DrawMessageBox(std::string_view title, std::string_view text, EMessageBox kind,
                               std::function<void()> okayAction, std::function<void()> cancelAction, EUIOpenType layer,
                               std::string_view desc) {
  OpenBox(title, text, kind, std::move(okayAction), std::move(cancelAction), layer, desc);
}

Task<MessageBoxAnswer> KeUIUtils::DrawMessageBoxAsync(std::string title, std::string text, EMessageBox kind,
                                                      EUIOpenType layer, std::string desc) {
  // Shared with both callbacks, because the box may keep them longer than this coroutine lives.
  const auto answer = std::make_shared<MessageBoxAnswer>();
  const Handle<KeUIWindow> box =
      OpenBox(title, text, kind, [answer] { answer->okay = true; }, [answer] { answer->cancel = true; }, layer, desc);
  // A box that could not open answers cancel, whichever kind was asked for.
  if (!box) co_return {.cancel = true};

  // A box that is taken over before it has opened never closes for this caller, but it does get a new order.
  co_await WaitUntil([box, order = box->Order] { return !box || box->IsFreeInPool() || box->Order != order; });
  // A button's answer counts even if the box has since been destroyed or taken over, so it is
  // looked at first.
  if (answer->okay || answer->cancel) co_return *answer;
  // With the box destroyed and no answer given, the wait ends in an exception, so the caller's
  // next steps do not run as if the player had chosen.
  if (!box) throw Cancelled();
  // Closed or taken over with no button pressed, an OK box counts as accepted and one with a
  // choice as cancelled.
  co_return {.okay = kind == EMessageBox::Ok, .cancel = kind != EMessageBox::Ok};
}

EUIOpenType KeUIUtils::VisiblePopupLayer() {
  const Handle<Node> gacha = KeUIManager::Instance().UIRootGacha();
  // While the gacha root is active the popup goes there; otherwise, or without such a root, it
  // goes to the common layer.
  return gacha && gacha->IsActive() ? EUIOpenType::GachaPopup : EUIOpenType::PopUp;
}

// Lines made through here go to the PopUp layer even during a pull; the DrawLineMsg that takes a
// single text chooses its layer.
Handle<KeUIMessageLine> KeUIUtils::NewLineMsg() { return ReplaceLineMsg(EUIOpenType::PopUp); }

void KeUIUtils::DrawLineMsg(std::string_view message) {
  if (const auto lines = ReplaceLineMsg(VisiblePopupLayer())) lines->SetLineMsg(message);
}

void KeUIUtils::DrawLineMsg(const List<std::string>& messages) {
  // Leaves before NewLineMsg, which would take away the line now showing and put up one with no
  // text.
  if (messages.empty()) return;
  if (const auto lines = NewLineMsg()) lines->ListStringMessage(messages);
}

void KeUIUtils::DrawLineMsgSpecial(const List<std::string>& messages, const List<LuckyGradeType>& grades) {
  if (const auto lines = NewLineMsg()) lines->ListStringMessageSpecial(messages, grades);
}

void KeUIUtils::DrawLineMsgEquip(std::string_view message) {
  if (const auto lines = NewLineMsg()) lines->SetLineMsgEnchant(message);
}

void KeUIUtils::DrawLineMsgEnchant(const List<std::string>& messages, Ref<CharParamProto> before,
                                   Ref<CharParamProto> after) {
  if (const auto lines = NewLineMsg()) lines->ListStringEnchant(messages, before, after);
}

Handle<KeUIMessageLine> KeUIUtils::DrawLineMsg_CharParameter(Ref<CharParamProto> before, Ref<CharParamProto> after,
                                                             bool isCharEquip) {
  return DrawCharParameter(KeDefine::LINE_MESSAGE, before, after, isCharEquip);
}

void KeUIUtils::DrawLineMsg_CharParameterNotice(Ref<CharParamProto> before, Ref<CharParamProto> after) {
  DrawCharParameter(KeDefine::LINE_MESSAGE_NOTICE, before, after, false);
}

void KeUIUtils::DrawLineMsg_VipName(std::string_view message, int vipLv) {
  if (const auto lines = NewLineMsg()) lines->SetLineMsgVip(message, vipLv);
}

void KeUIUtils::ListenForNotices(Owner owner) {
  KeDataManager::Instance().Events->GainsToTell.Subscribe(owner, [](const KeDataEvents::Gains& gains) {
    // One popup takes the whole set, as a DrawLineMsg for each text would destroy the one before.
    // With vipLevel 4 and three lines, it gets the VIP line first and then the three.
    const auto popup = NewLineMsg();
    if (!popup) return;
    if (gains.vipLevel > 0) popup->SetLineMsgVip(gains.vipLine, gains.vipLevel);
    for (const std::string& line : gains.lines) popup->SetLineMsg(line);
  });
  // Over a pull's presentation too, which hides the main canvas.
  KeServerErrorCode::Notices().Subscribe(owner, [](const KeServerErrorCode::Notice& notice) {
    if (!notice.isBox) return DrawLineMsg(notice.text);
    // The notice's follow-up runs on OK, or at once when the box cannot open, so it is not lost
    // with the box.
    DrawMessageBox(notice.title, notice.text, EMessageBox::Ok, notice.then, {}, VisiblePopupLayer());
  });
  KeInputUtils::Problems().Subscribe(owner, [](const std::string& problem) { DrawLineMsg(problem); });
}

void KeUIUtils::ShowRealTimeNotice(Ref<NoticeProto> notice) {
  KeUIManager& manager = KeUIManager::Instance();
  // A banner already there takes the new notice; another is opened only when none is found.
  auto banner = manager.FindByClass<KeUIRealTimeNotice>();
  if (!banner) banner = manager.OpenNotice<KeUIRealTimeNotice>(KeDefine::REALTIME_NOTICE);
  if (banner) banner->UpdateNotice(notice);
}

void KeUIUtils::ShowClientNotice(NotiType type, std::string_view message, int extraValue) {
  KeUIManager& manager = KeUIManager::Instance();
  // Unlike in ShowRealTimeNotice, a notice that comes while another is up, or while KeUIHome is
  // not active, is dropped and not kept for later.
  if (manager.WindowOf<KeUIClientNotice>() || !manager.ActiveHierarchy<KeUIHome>()) return;
  if (const auto banner = manager.OpenNotice<KeUIClientNotice>(kClientNoticePath)) {
    banner->Show(type, message, extraValue);
  }
}

}  // namespace kest
