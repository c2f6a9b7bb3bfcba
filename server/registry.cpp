/*
 * Keeps the functions registered for requests and events, and runs them. Handle passes one call
 * and one response through the catch-ups, handler and followers under the request's name; Raise
 * passes an event to the listeners of its type. The map keys are views, so the text of a name must
 * outlive the registry.
 */
#include "server/registry.h"

#include <optional>

#include "engine/base/log.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "server/call.h"

namespace kest::server {

Registry& Registry::Instance() {
  // Built at the first call, so registrations that run before main find it ready in whatever order
  // they come.
  [[clang::no_destroy]] static Registry registry;
  return registry;
}

bool Registry::AddHandler(std::string_view request, Handler handler, bool isRecording) {
  if (!handlers_.emplace(request, handler).second) throw std::logic_error(Format("{0} has two handlers", request));
  if (isRecording) recording_.insert(request);
  return true;
}

bool Registry::AddFollower(std::string_view request, Handler follower, bool isRecording) {
  followers_.emplace(request, follower);
  // The flag marks the whole request, so one recording follower also lifts the check in Handle
  // from the handler.
  if (isRecording) recording_.insert(request);
  return true;
}

bool Registry::AddListener(std::type_index event, Listener listener) {
  listeners_.emplace(event, listener);
  return true;
}

bool Registry::AddCatchUp(std::string_view request, CatchUp catchUp) {
  catchUps_.emplace(request, catchUp);
  return true;
}

records::AnyRecord Registry::Handle(Call& call, const records::AnyRecord& request) const {
  const records::RecordInfo& info = request.Info();
  const auto handler = handlers_.find(info.name);
  if (handler == handlers_.end()) {
    LogWarning(Format("[Server] {0} has no handler", info.name));
    Refuse(KTResult::BadServiceType);
  }
  records::AnyRecord response = records::AnyRecord::New(*info.response);
  // These run before the mark is taken, so what they change does not count against a read.
  for (auto [next, end] = catchUps_.equal_range(info.name); next != end; ++next) next->second(call, request.Data());
  // A read's handlers are given her account const; what they could still reach is looked for after them.
  std::optional<Call::Mark> mark;
  if (info.isRead && !recording_.contains(info.name)) mark = call.MarkChanges();
  handler->second(call, request.Data(), response.Data());
  for (auto [next, end] = followers_.equal_range(info.name); next != end; ++next) {
    next->second(call, request.Data(), response.Data());
  }
  if (mark) call.RequireUnchangedSince(*mark);
  return response;
}

void Registry::Raise(Call& call, std::type_index type, const void* event) const {
  for (auto [next, end] = listeners_.equal_range(type); next != end; ++next) next->second(call, event);
}

}  // namespace kest::server
