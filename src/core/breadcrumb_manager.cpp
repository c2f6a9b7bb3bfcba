/*
 * Keeps the latest text of each key in a map and hands the same text to the crash report, so a
 * later drop replaces the stored one.
 */
#include "core/breadcrumb_manager.h"

#include "core/singleton_making.h"
#include "engine/async/clock.h"
#include "engine/base/crash_report.h"

namespace kest {

KEST_SINGLETON(KeBreadcrumbManager);

void KeBreadcrumbManager::Drop(BreadcrumbKey key, const FormatArg& value) {
  Breadcrumbs[key] = value.ToString();
  CrashReport::SetMetadata(EnumName(key), Breadcrumbs[key]);
}

void KeBreadcrumbManager::DropTimed(BreadcrumbKey key, const FormatArg& value) {
  Drop(key, Format("{0} @{1}", value, static_cast<float>(Clock::RealTime())));
}

}  // namespace kest
