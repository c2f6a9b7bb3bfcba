/*
 * Captures the whole screen, writes it as a PNG and passes the file's path and the picture to a
 * stored handler. A request checks permission, stores its handler and starts a routine that
 * captures, saves and then calls back.
 */
#include "home/share/screen_capture.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "assets/images/image_manager.h"
#include "core/config/config.h"
#include "core/debug.h"
#include "engine/async/wait.h"
#include "engine/io/files.h"
#include "engine/render/bitmap.h"
#include "engine/render/display.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "title/platform/nerion_manager.h"

namespace kest {
namespace {

// Windows file time: 100 ns steps since 1601-01-01, which keeps names a moment apart distinct.
constexpr std::int64_t kFileTimeOffset = 116444736000000000;

std::int64_t FileTimeNow() {
  const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  // One second after the start of 1970 gives 1,000,000,000 ns, which is 10,000,000 steps, so the
  // result is 116444736010000000.
  return kFileTimeOffset + std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count() / 100;
}

// A desktop asks nothing of the player to save a picture; only the platform can say no.
bool MaySave() { return !KeConfigManager::Current().UseNerion() || KeNerionManager::Instance().CheckPermission(); }

}  // namespace

KEST_REGISTER(ScreenCapture, Component) { KEST_OPTIONAL_FIELDS(FILENAME_PREFIX); }

Handle<ScreenCapture> ScreenCapture::Shared() {
  return KeImageManager::Instance().GetNode()->GetOrAdd<ScreenCapture>();
}

void ScreenCapture::CaptureFullScreen(Handler handler) {
  // The refusal is answered here because CaptureScreen would only return false and never call the
  // handler.
  if (!MaySave()) {
    if (handler) handler({}, nullptr);
    return;
  }
  CaptureScreen(std::move(handler));
}

bool ScreenCapture::CaptureScreen(Handler handler) {
  if (!MaySave()) return false;
  screenShotHandler = std::move(handler);
  StartRoutine(CoCapture());
  return true;
}

std::string ScreenCapture::NewFileName() const {
  return FILENAME_PREFIX + "_" + std::to_string(FileTimeNow()) + ".png";
}

std::filesystem::path ScreenCapture::PicturesFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures) return pictures;
  std::error_code error;
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::filesystem::path folder = std::filesystem::path(home) / "Pictures";
    // With an error code this test returns false instead of throwing, so a missing or unreadable
    // folder falls through to the data folder.
    if (std::filesystem::is_directory(folder, error)) return folder;
  }
  return DataFolder();
}

std::filesystem::path ScreenCapture::GetFullPath(const std::filesystem::path& path) const {
  if (!path.empty()) return path;
  return PicturesFolder() / "Kest" / NewFileName();
}

Routine ScreenCapture::CoCapture() {
  // Changes made just before the request, such as the share panel hiding its controls, get a frame
  // to take effect before the screen is read.
  co_await NextFrame();
  auto picture = std::make_shared<const Bitmap>(Screenshot());
  co_await NextFrame();
  const std::filesystem::path file = GetFullPath({});
  std::string saved;
  try {
    std::filesystem::create_directories(file.parent_path());
    SavePng(*picture, file);
    // Set only after both calls above succeed; an exception leaves it empty, which is how the
    // handler learns of the failure.
    saved = file.string();
  } catch (const std::exception& error) {
    // A picture that was not written must not be offered for sharing.
    KeDebug::LogWarning(Format("The screenshot was not saved: {0}", error.what()), "Capture");
    picture = nullptr;
  }
  // A copy, so the running handler stays alive even if it requests another capture and replaces
  // the member.
  const auto handler = screenShotHandler;
  if (handler) handler(saved, picture);
}

}  // namespace kest
