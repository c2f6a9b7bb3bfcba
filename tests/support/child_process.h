#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kest::test {

// A process of its own, which the test may kill as a crash would. Its output is read as it comes.
class Child {
 public:
  // The work writes what it tells into `output`; the child ends with 0 once the work returns.
  explicit Child(const std::function<void(int output)>& work);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads until the output holds that many lines, or the child ends. Gives whether it did.
  bool AwaitLines(std::size_t count);
  // Ends it at once, and gives its whole output.
  const std::string& Kill();
  // Waits for its end, and gives its whole output.
  const std::string& Wait();
  bool HasEndedWell() const { return HasEndedBy(0); }
  bool HasEndedBy(int code) const;

 private:
  bool ReadMore();

  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = 0;
  std::string text_;
};

// Says the text into a child's output.
void Say(int output, std::string_view text);

}  // namespace kest::test
