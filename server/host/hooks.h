#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/async/disposable.h"
#include "engine/records/codec.h"
#include "protocol/core/result.h"

namespace kest::server {

// KTR_DEFAULT travels as status 500 without a result, which makes the client send the request again.
struct Answer {
  KTResult result = KTResult::KTR_SUCCESS;
  std::string body;
  // Where the caller asked for it, a large answer comes as its body deflated (a zlib stream), `body` left empty, so
  // that its text is never held whole.
  std::string packed;
  std::size_t plainBytes = 0;
};

// Lets a test watch requests and meddle with their answers. A hook lasts until its result is disposed; the newest runs
// first. Hooks run on the server's threads, outside the game's lock.
class Hooks {
 public:
  using Proceed = std::function<Answer()>;
  using Hook = std::function<Answer(const Proceed& proceed)>;

  // A null hook holds the requests.
  Disposable Add(std::string_view request, Hook hook);
  Disposable Fail(std::string_view request, KTResult result, int times = 1);
  int Count(std::string_view request) const { return SeenOf(request).count; }
  // Whether a hook may see that request's answer, which it then reads as text.
  bool Watches(std::string_view request) const;

  // The next `times` requests are carried out and their answers lost, as when a connection drops or a proxy answers
  // 500: the client sends them again.
  Disposable LoseAnswer(std::string_view request, int times = 1);
  // The next request is carried out, and its answer held back until the result is disposed; later ones are answered.
  Disposable HoldAnswer(std::string_view request);

  // The next `times` requests get that result, and never reach their handler.
  template <records::Request T>
  Disposable Fail(KTResult result, int times = 1) {
    return Fail(T::kName, result, times);
  }
  // Succeeds with that response, in place of the handler.
  template <records::Request T>
  Disposable Override(const T::Response& response) {
    return Add(T::kName, [body = records::Encode(response)](const Proceed&) { return Answer{.body = body}; });
  }
  // Edits what the handler answers, when it succeeds.
  template <records::Request T>
  Disposable Amend(std::function<void(typename T::Response&)> edit) {
    return Add(T::kName, [edit](const Proceed& proceed) {
      Answer answer = proceed();
      if (answer.result != KTResult::KTR_SUCCESS) return answer;
      const auto response = records::Decode<typename T::Response>(answer.body);
      edit(*response);
      return Answer{.body = records::Encode(*response)};
    });
  }
  // Keeps the requests waiting until the result is disposed.
  template <records::Request T>
  Disposable Hold() {
    return Add(T::kName, nullptr);
  }
  template <records::Request T>
  Disposable LoseAnswer(int times = 1) {
    return LoseAnswer(T::kName, times);
  }
  template <records::Request T>
  Disposable HoldAnswer() {
    return HoldAnswer(T::kName);
  }

  // How many have arrived, and the last of them or null.
  template <records::Request T>
  int Count() const {
    return Count(T::kName);
  }
  template <records::Request T>
  Ref<T> Last() const {
    return records::Decode<T>(SeenOf(T::kName).body);
  }

  // Ends every hook, which lets held requests go.
  void Clear();
  Answer Run(std::string_view request, std::string_view body, Proceed handle);

 private:
  struct Entry {
    std::string request;
    // Null for one that holds.
    Hook hook;
    // One that holds answers, after the handler, rather than requests before it; and how many more it will hold.
    bool holdsAnswers = false;
    int answersLeft = 0;
    std::atomic<bool> isActive = true;

    void End();
  };
  struct Seen {
    int count = 0;
    std::string body = "null";
  };

  Seen SeenOf(std::string_view request) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  std::map<std::string, Seen, std::less<>> seen_;
};

}  // namespace kest::server
