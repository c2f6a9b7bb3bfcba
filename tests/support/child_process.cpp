/*
 * Forks a child whose work writes into a pipe, while the parent gathers the output in text_. The
 * waiting methods all draw through ReadMore, which takes the closing of the pipe as the end of the
 * output.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace kest::test {

Child::Child(const std::function<void(int output)>& work) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("no pipe");
  pid_ = fork();
  if (pid_ == 0) {
    close(ends[0]);
    work(ends[1]);
    // Leaves without running the exit handlers and static destructors that the fork copied from
    // the test.
    _exit(0);
  }
  close(ends[1]);
  output_ = ends[0];
}

Child::~Child() {
  if (pid_ > 0) Kill();
  close(output_);
}

bool Child::AwaitLines(std::size_t count) {
  while (std::ranges::count(text_, '\n') < static_cast<std::ptrdiff_t>(count)) {
    if (!ReadMore()) return false;
  }
  return true;
}

const std::string& Child::Kill() {
  kill(pid_, SIGKILL);
  return Wait();
}

const std::string& Child::Wait() {
  // Drained before waitpid, as a child blocked on a full pipe would never end.
  while (ReadMore()) {
  }
  waitpid(pid_, &status_, 0);
  pid_ = -1;
  return text_;
}

bool Child::HasEndedBy(int code) const { return WIFEXITED(status_) && WEXITSTATUS(status_) == code; }

bool Child::ReadMore() {
  char buffer[4096];
  const ssize_t count = read(output_, buffer, sizeof buffer);
  if (count <= 0) return false;
  text_.append(buffer, count);
  return true;
}

void Say(int output, std::string_view text) { (void)!write(output, text.data(), text.size()); }

}  // namespace kest::test
