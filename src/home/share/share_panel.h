#pragma once

#include <functional>
#include <memory>
#include <string>

#include "data/fwd.h"
#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class Image;
class Text;
struct Bitmap;

// Shares a screenshot of a character through the platform, and tells its owner when the share is being prepared,
// done, or given up. The owner pays the share's reward.
class KeUISShare : public Component {
  KEST_COMPONENT;

 public:
  void SetShareUI(Ref<KeCharData> character);
  void SetRewardInfo(int rewardElementId);
  void SetEventInfo(const std::string& text);
  void SetDescription(const std::string& text);
  void SetActions(std::function<void()> prepare, std::function<void()> complete, std::function<void()> cancel);

  void OnClickShare();
  void OnClickFacebookShare();
  void OnClickLineShare();
  void OnClickBack();

 protected:
  void OnEnable() override;
  void OnPause(bool paused) override;

 private:
  void OnCaptured(std::string path, std::shared_ptr<const Bitmap> picture);
  void Complete();

  Handle<Node> goInfo;
  Handle<Node> goSNS;
  Handle<Node> goLogo;
  Handle<Node> goBack;
  Handle<Image> imgReward;
  Handle<Text> txtRewardCount;
  Handle<Text> txtEventName;
  Handle<Text> txtDesc;
  std::function<void()> actSharePrepare;
  std::function<void()> actShareComplete;
  std::function<void()> actShareCancel;
  std::string saveFilePath;
  bool onSharing = false;
  Ref<KeCharData> charData;
};

}  // namespace kest
