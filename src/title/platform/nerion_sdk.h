#pragma once

#include <memory>
#include <string>

#include "engine/base/list.h"

namespace kest {

// The platform's answers, which come on the main loop.
class INerion {
 public:
  virtual void onInit(const std::string& text) = 0;
  virtual void onLogin(const std::string& json) = 0;
  virtual void onCheckServer(const std::string& json) = 0;
  virtual void onMemberCenter(const std::string& text) = 0;
  virtual void onSinglePay(const std::string& json) = 0;
  virtual void onPayCenter(const std::string& json) = 0;
  virtual void onFacebookShare(const std::string& ignored) = 0;
};

// The maker's platform, which is called by method name with text arguments.
class NerionBridge {
 public:
  static std::unique_ptr<NerionBridge> CreateLocal(INerion& listener);
  virtual ~NerionBridge() = default;

  // Only "CheckPermission" has a result.
  virtual bool Call(std::string_view method, const List<std::string>& arguments) = 0;
};

}  // namespace kest
