#include <set>

#include "engine/text/date_time.h"
#include "title/platform/cloud_chat_sdk.h"
#include "title/platform/sdk_payload.h"
#include "title/platform/stand_in.h"

namespace kest {
namespace {

using StandIn::Later;

// The game names its guild's channels so.
constexpr std::string_view kGuildChannelPrefix = "GuildChat_";

class LocalCloudChat : public CloudChatSdk {
 public:
  explicit LocalCloudChat(CloudChatListener& listener) : listener_(listener) {}

  void Connect(const std::string& memberId, Done done) override {
    if (StandIn::TheScript().chat == StandIn::Outcome::Fail) return Answer(done, "Service unavailable");
    memberId_ = memberId;
    Answer(done);
    Later([this] { listener_.OnConnected(); });
  }

  void Disconnect() override {
    subscriptions_.clear();
    Later([this] { listener_.OnDisconnected(); });
  }

  void SetNickname(const std::string& nickname, Done done) override {
    nickname_ = nickname;
    Answer(done);
  }

  void GetChannel(const std::string& channel, Done done) override {
    // On a live service someone has always been there first and made the channel.
    channels_.insert(channel);
    Answer(done);
  }
  void CreateChannel(const std::string& channel, Done done) override {
    Answer(done, channels_.insert(channel).second ? "" : "Already channel exist");
  }
  void DeleteChannel(const std::string& channel, Done done) override {
    Answer(done, channels_.erase(channel) ? "" : "No such channel");
  }
  void Subscribe(const std::string& channel) override { subscriptions_.insert(channel); }
  void Unsubscribe(const std::string& channel) override { subscriptions_.erase(channel); }

  void Send(const std::string& channel, const std::string& content) override {
    const CloudChatMessage message{channel, DateTime::Now().ToString("yyyy-MM-ddTHH:mm:sszzz"), content, memberId_,
                                   nickname_};
    if (subscriptions_.contains(channel)) Later([this, message] { listener_.OnChatMessage(message); });
    const SdkPayload payload(content);
    StandIn::TellChatHeard(channel.starts_with(kGuildChannelPrefix), payload.Text("Msg"), payload["BubbleId"].AsInt());
  }

  // The game server keeps what was said, hers among it, and tells it again whenever her push channel opens; a history
  // of the stand-in's own would show her lines twice.
  void GetMessages(const std::string&, int, History done) override {
    Later([done] { done("", {}); });
  }

 private:
  static void Answer(const Done& done, const std::string& error = "") {
    Later([done, error] { done(error); });
  }

  CloudChatListener& listener_;
  std::string memberId_;
  std::string nickname_;
  std::set<std::string> channels_;
  std::set<std::string> subscriptions_;
};

}  // namespace

std::unique_ptr<CloudChatSdk> CloudChatSdk::CreateLocal(const std::string&, CloudChatListener& listener) {
  return std::make_unique<LocalCloudChat>(listener);
}

}  // namespace kest
