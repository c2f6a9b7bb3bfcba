#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/user_setting.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIMessageLine;

enum class EMessageBox { Ok, Ok_Cancel };

struct MessageBoxAnswer {
  bool okay = false;
  bool cancel = false;
};

// The title of most boxes.
inline constexpr int kTextNotice = 2000163;

// Boxes, line messages and notices. All of them take finished texts.
namespace KeUIUtils {

// Closes the last box of its kind first. An Ok box runs `okayAction` however it closes; an Ok_Cancel box runs
// `cancelAction` unless OK was pressed. A box that cannot be shown closes at once. An action that captures `this`
// needs Guarded.
void DrawMessageBox(std::string_view title, std::string_view text, EMessageBox kind,
                    std::function<void()> okayAction = {}, std::function<void()> cancelAction = {},
                    EUIOpenType layer = EUIOpenType::PopUp, std::string_view desc = {});
// A box that cannot be shown answers cancel. Cancelled when the box is destroyed with its scene.
Task<MessageBoxAnswer> DrawMessageBoxAsync(std::string title, std::string text, EMessageBox kind,
                                           EUIOpenType layer = EUIOpenType::PopUp, std::string desc = {});

// The popup layer of whichever canvas is showing, the main one or the gacha's.
EUIOpenType VisiblePopupLayer();

// Each of these removes the line messages that are showing.
void DrawLineMsg(std::string_view message);
void DrawLineMsg(const List<std::string>& messages);
void DrawLineMsgSpecial(const List<std::string>& messages, const List<LuckyGradeType>& grades);
void DrawLineMsgEquip(std::string_view message);
void DrawLineMsgEnchant(const List<std::string>& messages, Ref<CharParamProto> before, Ref<CharParamProto> after);
// The lines, to take them away should a screen come that they would cover.
Handle<KeUIMessageLine> DrawLineMsg_CharParameter(Ref<CharParamProto> before, Ref<CharParamProto> after,
                                                  bool isCharEquip = false);
void DrawLineMsg_CharParameterNotice(Ref<CharParamProto> before, Ref<CharParamProto> after);
// The level's name takes the place of "{VipName}".
void DrawLineMsg_VipName(std::string_view message, int vipLv);
// An empty container for the caller to fill, or null.
Handle<KeUIMessageLine> NewLineMsg();

// Shows what the layers below the screens have to tell the player, gains, failed requests and refused input, for as
// long as `owner` lives.
void ListenForNotices(Owner owner);

void ShowRealTimeNotice(Ref<NoticeProto> notice);
// Dropped unless the home screen is showing without another one.
void ShowClientNotice(NotiType type, std::string_view message, int extraValue = 0);

}  // namespace KeUIUtils
}  // namespace kest
