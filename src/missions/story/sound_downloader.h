// Asks before a story's voices are fetched, and fetches them with a progress bar.
#pragma once

#include <functional>
#include <string>

#include "engine/async/task.h"
#include "ui/window/window.h"

namespace kest {

class Slider;
class Text;

class KeUIStorySoundDownloader : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "StoryMode/Popup_StorySound_Downloader";
  // With true when the voices are there, with false when the player goes without them.
  using Completion = std::function<void(bool withVoice)>;

  // Whether the voices at that path must be fetched before the story can speak.
  static bool IsNeeded(const std::string& soundPath);
  // Asks first when the voices are missing; otherwise plays at once with them.
  static void PlayWithVoicesIfWanted(const std::string& soundPath, Completion onComplete);

  void Init(std::string soundPath, Completion onComplete);

 private:
  void OnBtnYes();
  void OnBtnNo();
  Task<> DownloadAsync();

  Handle<Text> txDescText;
  Handle<Slider> ProgressBar;
  Handle<Text> txProgress;
  std::string SoundPath;
  Completion OnComplete;
  bool IsDownLoading = false;
};

}  // namespace kest
