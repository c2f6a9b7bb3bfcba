#pragma once

#include <map>
#include <string>

#include "core/singleton_manager.h"
#include "engine/base/enum.h"
#include "engine/text/format.h"

namespace kest {

enum class BreadcrumbKey {
  VersionTag,
  GameSessionCount,
  Astc,
  ABuildNoRemote,
  ABuildNoBuiltin,
  ABuildNoLocal,
  PlatformId,
  UserIdx,
  ServerIdx,
  ClearHuntId,
  PlayingHuntId,
  Level,
  GameState,
  Window,
  NoticeWindow,
  NetMessageReq,
  NetMessageRes
};
KEST_ENUM(BreadcrumbKey, VersionTag, GameSessionCount, Astc, ABuildNoRemote, ABuildNoBuiltin, ABuildNoLocal, PlatformId,
          UserIdx, ServerIdx, ClearHuntId, PlayingHuntId, Level, GameState, Window, NoticeWindow, NetMessageReq,
          NetMessageRes);

// Keeps the last value of each key for the crash report, across soft restarts.
class KeBreadcrumbManager : public KeSingletonManager<KeBreadcrumbManager> {
 public:
  void Drop(BreadcrumbKey key, const FormatArg& value);
  // Adds the seconds since start-up, as in "Home @153.2071".
  void DropTimed(BreadcrumbKey key, const FormatArg& value);

  std::map<BreadcrumbKey, std::string> Breadcrumbs;
};

}  // namespace kest
