#pragma once

#include "core/config/config.h"

namespace kest::test {

// While it lives, the requests sent are given up after `seconds` of the wall clock; those sent after it keep the usual
// limit. A loaded machine can take a second over any request, so only the one meant to go unanswered is sent so.
class BriefTimeout {
 public:
  explicit BriefTimeout(double seconds) : usual_(KeConfigManager::Current().RequestTimeoutSeconds) {
    KeConfigManager::Current().RequestTimeoutSeconds = seconds;
  }
  ~BriefTimeout() { KeConfigManager::Current().RequestTimeoutSeconds = usual_; }
  BriefTimeout(const BriefTimeout&) = delete;
  BriefTimeout& operator=(const BriefTimeout&) = delete;

 private:
  double usual_;
};

}  // namespace kest::test
