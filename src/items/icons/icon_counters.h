// The icons of amounts that are no items. Their pictures are in their templates.
#pragma once

#include "items/icons/icon.h"

namespace kest {

// Base of the counters: a subclass only has to say what its amount is by overriding Explain.
class KeUIIconCounter : public KeUIIconItem {
 public:
  // Also installs the tooltip.
  void SetCount(std::int64_t count);
  // The id is ignored, because the class itself determines what is counted.
  void ShowItem(int itemId, std::int64_t count) override { SetCount(count); }

 protected:
  // Does nothing by default, so a tap on a counter without an explanation, such as
  // KeUISIconGuildPoint, opens no tooltip.
  virtual void Explain() const {}
};

class KeUISIconDiamond : public KeUIIconCounter {
  KEST_COMPONENT;

  void Explain() const override;
  // Bound from the template through KEST_FIELDS.
  bool isPaid = false;
};

class KeUISIconGold : public KeUIIconCounter {
 public:
  using KeUIIconItem::SetSubInfoActive;
  // The using declaration above keeps the base's other overloads callable, which this override
  // would otherwise hide.
  void SetSubInfoActive(EIconActiveOptions options) override { ShowTexts(options); }

 private:
  void Explain() const override;
};

class KeUISIconExp : public KeUIIconCounter {
  void Explain() const override;
};

class KeUISIconVipExp : public KeUIIconCounter {
  void Explain() const override;
};

class KeUISIconBattlePoint : public KeUIIconCounter {
  void Explain() const override;
};

class KeUISIconBossTicket : public KeUIIconCounter {
  void Explain() const override;
};

class KeUISIconGuildExp : public KeUIIconCounter {
  void Explain() const override;
};

class KeUISIconGuildPoint : public KeUIIconCounter {};

}  // namespace kest
