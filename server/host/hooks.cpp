/*
 * Wraps the handling of a request in the hooks registered under its name, so that they can
 * replace, delay or drop its answer. Registering adds a shared entry to a list, and running a
 * request chains the active entries around its handler. One mutex guards the list and the record
 * of what arrived, while ending an entry needs only its atomic flag.
 */
#include "server/host/hooks.h"

#include <algorithm>

namespace kest::server {

// The flag must change before the wake, since a waiter that still finds it true sleeps on. The
// entry stays listed, but later requests skip it.
void Hooks::Entry::End() {
  isActive = false;
  isActive.notify_all();
}

Disposable Hooks::Add(std::string_view request, Hook hook) {
  const std::shared_ptr<Entry> entry(new Entry{std::string(request), std::move(hook)});
  const std::lock_guard lock(mutex_);
  entries_.push_back(entry);
  return Disposable([entry] { entry->End(); });
}

Disposable Hooks::LoseAnswer(std::string_view request, int times) {
  return Add(request, [left = std::make_shared<std::atomic<int>>(times)](const Proceed& proceed) {
    Answer answer = proceed();
    // With `times` 1, the first answer finds 1 and is lost; the next finds 0 and passes.
    return (*left)-- > 0 ? Answer{KTResult::KTR_DEFAULT} : answer;
  });
}

Disposable Hooks::HoldAnswer(std::string_view request) {
  const std::shared_ptr<Entry> entry(new Entry{std::string(request), nullptr, true, 1});
  const std::lock_guard lock(mutex_);
  entries_.push_back(entry);
  return Disposable([entry] { entry->End(); });
}

Disposable Hooks::Fail(std::string_view request, KTResult result, int times) {
  return Add(request, [result, left = std::make_shared<std::atomic<int>>(times)](const Proceed& proceed) {
    return (*left)-- > 0 ? Answer{result} : proceed();
  });
}

Hooks::Seen Hooks::SeenOf(std::string_view request) const {
  const std::lock_guard lock(mutex_);
  const auto found = seen_.find(request);
  return found == seen_.end() ? Seen{} : found->second;
}

void Hooks::Clear() {
  const std::lock_guard lock(mutex_);
  for (const auto& entry : std::exchange(entries_, {})) entry->End();
}

bool Hooks::Watches(std::string_view request) const {
  const std::lock_guard lock(mutex_);
  return std::ranges::any_of(entries_, [&](const auto& entry) { return entry->request == request && entry->isActive; });
}

Answer Hooks::Run(std::string_view request, std::string_view body, Proceed handle) {
  std::unique_lock lock(mutex_);
  Seen& seen = seen_[std::string(request)];
  seen = {seen.count + 1, std::string(body)};
  for (const auto& entry : entries_) {
    if (entry->request != request || !entry->isActive) continue;
    if (entry->holdsAnswers && entry->answersLeft == 0) continue;
    // Counted under the lock, before the handler runs, so two simultaneous requests cannot both
    // take the last hold.
    if (entry->holdsAnswers) --entry->answersLeft;
    handle = [entry, next = std::move(handle)] {
      if (entry->hook) return entry->hook(next);
      if (!entry->holdsAnswers) entry->isActive.wait(true);
      Answer answer = next();
      if (entry->holdsAnswers) entry->isActive.wait(true);
      return answer;
    };
  }
  // A held request may wait long, and Add, Clear and other requests need the mutex meanwhile.
  lock.unlock();
  return handle();
}

}  // namespace kest::server
