#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/async/routine.h"
#include "engine/scene/component.h"

namespace kest {

struct Bitmap;

// The whole screen as a PNG in the player's pictures. The handler gets an empty path and no picture when that is
// refused or fails. Only the last caller's handler is kept.
class ScreenCapture : public Component {
  KEST_COMPONENT;

 public:
  using Handler = std::function<void(std::string path, std::shared_ptr<const Bitmap> picture)>;

  void CaptureFullScreen(Handler handler);
  // The rectangle is not used: the whole screen is taken. False, with nothing reported, without permission.
  bool CaptureScreen(Handler handler);
  // An empty path gives a new file in the game's folder of the pictures folder.
  std::filesystem::path GetFullPath(const std::filesystem::path& path) const;
  static std::filesystem::path PicturesFolder();
  // The one instance, on the image manager.
  static Handle<ScreenCapture> Shared();

  std::string FILENAME_PREFIX = "Kest";

 private:
  Routine CoCapture();
  std::string NewFileName() const;

  Handler screenShotHandler;
};

}  // namespace kest
