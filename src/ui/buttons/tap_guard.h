#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace kest {

// Lets a button's work run once at a time, so that a double tap does it once: the tap holds the guard for as long as
// its work runs, and a tap meanwhile finds it held and does nothing. The hold goes wherever the work goes, into a
// request's task or a routine, and lets go when it ends in any way. The state is shared, so a hold may outlive the
// window whose guard it is; a window opened again starts with a fresh guard.
class KeTapGuard {
 public:
  class Hold {
   public:
    Hold(Hold&&) noexcept = default;
    Hold& operator=(Hold&&) = delete;
    ~Hold() { Release(); }
    // Before its end, where the work is done before the routine that holds it.
    void Release() {
      if (busy_) *std::exchange(busy_, nullptr) = false;
    }

   private:
    friend class KeTapGuard;
    explicit Hold(std::shared_ptr<bool> busy) : busy_(std::move(busy)) { *busy_ = true; }

    std::shared_ptr<bool> busy_;
  };

  // Nothing while another hold lasts.
  std::optional<Hold> TryHold() {
    if (*busy_) return std::nullopt;
    return Hold(busy_);
  }
  bool IsBusy() const { return *busy_; }

 private:
  std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
};

}  // namespace kest
