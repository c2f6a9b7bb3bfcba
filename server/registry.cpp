#include "server/registry.h"

#include "engine/base/log.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "server/call.h"

namespace kest::server {

Registry& Registry::Instance() {
  [[clang::no_destroy]] static Registry registry;
  return registry;
}

bool Registry::AddHandler(std::string_view request, Handler handler) {
  if (!handlers_.emplace(request, handler).second) throw std::logic_error(Format("{0} has two handlers", request));
  return true;
}

bool Registry::AddFollower(std::string_view request, Handler follower) {
  followers_.emplace(request, follower);
  return true;
}

bool Registry::AddListener(std::type_index event, Listener listener) {
  listeners_.emplace(event, listener);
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
  handler->second(call, request.Data(), response.Data());
  for (auto [next, end] = followers_.equal_range(info.name); next != end; ++next) {
    next->second(call, request.Data(), response.Data());
  }
  return response;
}

void Registry::Raise(Call& call, std::type_index type, const void* event) const {
  for (auto [next, end] = listeners_.equal_range(type); next != end; ++next) next->second(call, event);
}

}  // namespace kest::server
