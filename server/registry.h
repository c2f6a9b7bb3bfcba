#pragma once

#include <map>
#include <set>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/records/record.h"

namespace kest::server {

class Call;
class Reading;

// A request that its schema marks as a read gets its call as a Reading, in which her account is only read.
template <class Request>
using CallFor = std::conditional_t<Request::kIsRead, const Reading, Call>;

// Where the macros of handler.h put their functions before main starts.
class Registry {
 public:
  using Handler = void (*)(Call& call, const void* request, void* response);
  using Listener = void (*)(Call& call, const void* event);
  using CatchUp = void (*)(Call& call, const void* request);

  static Registry& Instance();

  // These give true, so that a constant can call them. A second handler for a request throws. A read that records as
  // it looks is one whose handler is given the whole call.
  bool AddHandler(std::string_view request, Handler handler, bool isRecording = false);
  bool AddFollower(std::string_view request, Handler follower, bool isRecording = false);
  bool AddListener(std::type_index event, Listener listener);
  // What is due before a read's handlers look, whoever asks: it gets the whole call, and what it changes is saved.
  bool AddCatchUp(std::string_view request, CatchUp catchUp);

  // Runs the catch-ups, the handler, then its followers, and gives the response. Without a handler the request is
  // refused.
  records::AnyRecord Handle(Call& call, const records::AnyRecord& request) const;
  void Raise(Call& call, std::type_index type, const void* event) const;

 private:
  std::map<std::string_view, Handler> handlers_;
  std::multimap<std::string_view, Handler> followers_;
  std::multimap<std::type_index, Listener> listeners_;
  std::multimap<std::string_view, CatchUp> catchUps_;
  std::set<std::string_view> recording_;
};

template <class Request, auto function>
void AsHandler(Call& call, const void* request, void* response) {
  function(call, *static_cast<const Request*>(request), *static_cast<Request::Response*>(response));
}

template <class Request, auto function>
void AsCatchUp(Call& call, const void* request) {
  function(call, *static_cast<const Request*>(request));
}

template <class Event, auto function>
void AsListener(Call& call, const void* event) {
  function(call, *static_cast<const Event*>(event));
}

}  // namespace kest::server
