#pragma once

#include <string_view>

#include "engine/scene/component.h"

namespace kest {

class Text;

// The name of a VIP level with its stars, by itself or inside a message.
class KeUIVipName : public Component {
  KEST_COMPONENT;

 public:
  static constexpr std::string_view CONST_VIP_NAME = "{VipName}";

  // A level without a row changes nothing.
  void SetLevel(int level);
  // The name stands where the message has the placeholder, or else before it.
  void SetText(std::string_view message);
  void SetPrevText(std::string_view text);
  void SetPostText(std::string_view text);

 protected:
  void Start() override;

 private:
  Handle<Text> txName;
  List<Handle<Node>> trStar;
  Handle<Text> txPreMsg;
  Handle<Text> txPostMsg;
  bool isSubscribeCurrentLevel = true;
};

}  // namespace kest
