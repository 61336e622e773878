#pragma once
// The content service over HTTP (server/API.md), driven from the frame loop through Poll: a slow
// or dead service never holds up a frame, and every request ends by its timeout at the latest.
//
// The session token of the anonymous account is kept with SessionStore and sent only in the
// Authorization header; it is never logged and never part of an error.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/content_service.h"
#include "online/content_service_config.h"
#include "online/http_client.h"

namespace vantorra::online {

class HttpContentService final : public ContentService {
   public:
    explicit HttpContentService(ContentServiceConfig config);

    engine::Async<void> InitializeServices() override;
    engine::Async<std::string> SignInAnonymously() override;
    std::string PlayerId() const override { return playerId_; }

    engine::Async<protocol::ContentPage> ListContentItems(const ListContentOptions& options) override;
    using ContentService::ListContentItems;
    engine::Async<protocol::ContentItem> GetContentItem(const std::string& contentId,
                                                        bool includeStatistics) override;
    engine::Async<protocol::ContentItem> CreateContentItem(const NewContentItem& item,
                                                           std::istream& data) override;
    engine::Async<std::string> DownloadContentData(const protocol::ContentItem& item) override;
    engine::Async<void> DeleteContentItem(const std::string& contentId) override;
    engine::Async<void> CreateSubscription(const std::string& contentId) override;
    engine::Async<void> DeleteSubscription(const std::string& contentId) override;
    engine::Async<std::vector<protocol::Subscription>> ListSubscriptions() override;
    engine::Async<std::vector<protocol::Tag>> ListTags() override;

    const ContentTagIds& tagIds() const override { return config_.tags; }

    const ContentServiceConfig& config() const { return config_; }
    std::size_t pendingRequests() const { return http_.pendingCount(); }

   protected:
    void PollTransfers() override { http_.Poll(); }

   private:
    enum class SignInState { None, Pending, SignedIn };

    // Sends `request` (with the token once signed in) and completes `done` with the answer: a
    // 2xx answer goes through `read`, anything else becomes a ServiceError.
    template <class T, class Read>
    engine::Async<T> Call(HttpRequest request, Read read);
    void Authorized(std::function<void(std::optional<ServiceError>)> send);
    void SendSignIn(std::optional<std::string> keptToken);
    void FinishSignIn(const std::optional<ServiceError>& failure);
    HttpRequest Request(std::string method, const std::string& path) const;

    ContentServiceConfig config_;
    std::string baseUrl_;               // serviceUrl without a trailing '/'
    std::string configurationProblem_;  // "" when the address is usable
    HttpClient http_;
    SignInState signIn_ = SignInState::None;
    std::string playerId_;
    std::string token_;
    engine::AsyncSource<std::string> signInSource_;
    // Calls made while the sign-in is under way; each is told whether it failed.
    std::deque<std::function<void(std::optional<ServiceError>)>> waitingForSignIn_;
};

}  // namespace vantorra::online
