#pragma once

#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

// What the next star adds, inside the training window. It is never opened on its own.
class KeUITrainingStatus : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void init();
  void OnBtnShowStatusInfo(bool open);
  void UpdateStatusInfo(Ref<CharSubParamInfoProto> next, Ref<CharParamProto> current);

  Handle<Node> m_goCharParam;

 private:
  void SetAmount(std::string_view line, std::string text);

  bool m_bOpen = false;
};

}  // namespace kest
