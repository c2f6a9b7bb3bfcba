#pragma once

#include <string_view>

#include "assets/asset.h"
#include "engine/animation/curve.h"

namespace kest {

class KeUIVipName;
class Text;

enum class EColorType { None, Up, Down };

// One row of a line message.
class KeUIMessageLineItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Starts the fade. An empty message keeps the template's text.
  void SetLineMsg(std::string_view message, float playTime, EColorType color = EColorType::None);

  void SetFontSize(int size);
  void SetFontColor(Color color);
  void SetFontGradient(Color top, Color bottom);
  void SetFontOutline(Color color, Vec2 distance);
  void SetFontShadow(Color color, Vec2 distance);

 private:
  Routine Fade(float playTime);

  Color m_ColorUp;
  Color m_ColorDown;
  Color m_ColorNormal;
  Handle<Text> m_txMsg;
  // How clear the row is over its life. It vanishes when this reaches 1.
  Curve m_txCurve;
};

class KeUIMessageLineItemVip : public KeUIMessageLineItem {
  KEST_COMPONENT;

 public:
  void SetLineMsg(std::string_view message, float playTime, int vipLevel, EColorType color = EColorType::None);

 private:
  Handle<KeUIVipName> keVipName;
};

}  // namespace kest
