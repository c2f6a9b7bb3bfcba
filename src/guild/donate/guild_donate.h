#pragma once

#include <cstdint>

#include "ui/window/window.h"

namespace kest {

class KeControlCount;
class Text;

// Paid diamonds given to the guild, in units, for guild points and experience. The count stays between openings.
class KeUIGuildDonate : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init();
  void UpdateCount();
  void CheckCount(int step);
  void OnBtnDonate();

 private:
  void OnSetupView() override;
  std::int64_t Cost() const;
  Task<> GuildDonateAsync();

  Handle<Text> m_txGuildPoint;
  Handle<Text> m_txGuildExp;
  Handle<Text> m_txRequireDiaCount;
  Handle<KeControlCount> scCountControl;
  Handle<Text> m_txDonateCount;
  // What one donation of the count costs, and the word that free diamonds are no donation, while she has too few paid
  // ones for a single donation.
  Handle<Text> m_txDonateUnit;
  Handle<Node> m_goPaidOnly;
  int m_iDonateCount = 0;
};

}  // namespace kest
