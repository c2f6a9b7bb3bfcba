#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class KeUIMessageLineItem;

// Short texts that show one under another and fade. It destroys itself when the first of its timers runs out.
class KeUIMessageLine : public Component {
  KEST_COMPONENT;

 public:
  // One row, at once.
  void SetLineMsg(std::string_view message);
  void SetLineMsgEnchant(std::string_view message);
  void SetLineMsgVip(std::string_view message, int vipLv);
  void SetLineMsgSpecial(std::string_view message, LuckyGradeType grade);
  void SetCharEquipMsg();

  // A row for each text, one after another. A text without a grade gets a plain row.
  void ListStringMessage(const List<std::string>& messages);
  void ListStringMessageSpecial(const List<std::string>& messages, const List<LuckyGradeType>& grades);
  // The texts, then the stats that changed.
  void ListStringEnchant(const List<std::string>& messages, Ref<CharParamProto> before, Ref<CharParamProto> after);

  // Forgets the rows and timers that are pending.
  void InitCharParamMsg();
  void CharParamMsg(Ref<CharParamProto> before, Ref<CharParamProto> after, bool isCharEquip);
  // Queues a row when the stat has changed.
  void CompareValue(float current, float previous, Ref<KeTableStatusData> status);
  void CompareValue(float current, float previous, int format, std::string_view name);

 private:
  // Null when the template is missing. A row arms a timer.
  Handle<KeUIMessageLineItem> AddRow(std::string_view path);
  void QueueRows(const List<std::string>& messages, const List<LuckyGradeType>& grades);
  void ArmRemoval();
  Routine After(float seconds, std::function<void()> step);
  void Update() override;

  float m_fPlayTime = 5;
  float m_fDelayTime = 0.5f;
  Handle<Node> m_trMsgPos;
  // How far the rows stand higher while no popup is up. Over a popup they stay low, clear of its title.
  float m_fRiseWithoutPopup = 0;
  std::optional<float> lowY;
  int m_iCount = 0;
};

}  // namespace kest
