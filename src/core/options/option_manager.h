#pragma once

#include "core/options/option_data.h"
#include "core/singleton_manager.h"

namespace kest {

// The player's options, in a file of the data folder.
class KeOptionManager : public KeSingletonManager<KeOptionManager> {
 public:
  static constexpr char FileName[] = "Options.json";

  // A missing or damaged file is replaced by the defaults.
  void LoadOption();
  // A failure is logged.
  void SaveOption() const;
  void DefaultOption();

  // Change it in place, then save.
  KeOptionData& GetData() { return options; }

 private:
  KeOptionData options;
};

}  // namespace kest
