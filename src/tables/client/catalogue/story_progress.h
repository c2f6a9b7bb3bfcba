#pragma once

#include <memory>
#include <optional>

namespace kest {

// What the story rows ask about the player. As it stands it describes one who has nothing yet.
class KeStoryProgress {
 public:
  enum class Job { Unlisted, Placeholder, Open };
  struct Growth {
    int awakenLvMax = 0;
    int starLevelMax = 0;
  };

  virtual ~KeStoryProgress() = default;

  virtual int Age() const { return 0; }
  virtual int EduTotal() const { return 0; }
  virtual int ClearHuntId() const { return 0; }
  virtual bool IsClearStoryInfo(int groupId, int storyId) const { return false; }
  // How the list of the main character's forms holds that character.
  virtual Job MainCharJob(int charId) const { return Job::Unlisted; }
  // Empty when the player does not own the sub-character.
  virtual std::optional<Growth> SubChar(int charId) const { return std::nullopt; }

  // The rows ask `progress` from now on; null goes back to the player who has nothing.
  static void Use(std::unique_ptr<KeStoryProgress> progress);
};

}  // namespace kest
