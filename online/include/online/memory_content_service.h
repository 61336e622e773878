#pragma once
// The content service in memory, with the service's behaviour (server/API.md): newest first,
// paging with the same defaults and limits, tag filters, word search (every word of the text as
// a word or the start of one, in the name or the description, case-insensitive for ASCII),
// visibility of private items, the creator check on deletion, subscriptions with their all-time
// count, the checks of an upload (413, 422) and of a listing (400). For tests of the online lists.
//
// Several MemoryContentService objects on one MemoryContentStore are several players of one
// service. Results are delivered at once, or after `latencyFrames` polls (frames) to let tests
// interleave routines; an operation then takes effect when its result is delivered, in the order
// the calls were made, like requests reaching the service one after another.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "online/content_service.h"

namespace vantorra::online {

// What the service holds: items, their data, players and subscriptions, and its configuration.
class MemoryContentStore {
   public:
    explicit MemoryContentStore(ContentTagIds tags = {});

    protocol::Limits limits;
    // Creation times of new items (RFC 3339 text is formed from it).
    std::function<std::chrono::system_clock::time_point()> now = [] {
        return std::chrono::system_clock::now();
    };

    const ContentTagIds& tagIds() const { return tagIds_; }
    std::vector<protocol::Tag> Tags() const;
    std::size_t itemCount() const { return items_.size(); }
    // The bytes of an item (nothing when there is no such item); for tests.
    std::optional<std::string> Data(const std::string& contentId) const;

    std::string NewPlayer();

    // The operations as the player `viewer` makes them; a refusal throws ServiceError.
    protocol::ContentPage List(const std::string& viewer, const ListContentOptions& options) const;
    protocol::ContentItem Get(const std::string& viewer, const std::string& contentId, bool statistics) const;
    protocol::ContentItem Create(const std::string& viewer, const NewContentItem& item, std::string data);
    std::string Download(const std::string& viewer, const std::string& contentId) const;
    void Delete(const std::string& viewer, const std::string& contentId);
    void Subscribe(const std::string& viewer, const std::string& contentId, bool subscribed);
    std::vector<protocol::Subscription> Subscriptions(const std::string& viewer) const;

   private:
    struct Stored {
        std::int64_t seq = 0;
        protocol::ContentItem item;  // isSubscribed and statistics are filled per viewer
        std::string data;
    };
    const Stored* Visible(const std::string& viewer, const std::string& contentId) const;
    protocol::ContentItem AsSeenBy(const std::string& viewer, const Stored& stored) const;

    ContentTagIds tagIds_;
    std::vector<Stored> items_;  // oldest first
    std::int64_t nextSeq_ = 1;
    std::uint64_t nextId_ = 1;
    std::set<std::string> players_;
    // (player, item seq) -> subscribed now; a row stays once made (the all-time count).
    std::map<std::pair<std::string, std::int64_t>, bool> subscriptions_;
};

class MemoryContentService final : public ContentService {
   public:
    enum class Operation {
        InitializeServices,
        SignIn,
        ListContentItems,
        GetContentItem,
        CreateContentItem,
        DownloadContentData,
        DeleteContentItem,
        CreateSubscription,
        DeleteSubscription,
        ListSubscriptions,
        ListTags,
    };
    // One call as the game made it.
    struct Call {
        Operation operation = Operation::InitializeServices;
        ListContentOptions listing;  // ListContentItems
        std::string contentId;       // item operations
        bool statistics = false;     // GetContentItem
        NewContentItem created;      // CreateContentItem
    };

    // A player of `store` (a store of its own when none is given). With `accountId` the sign-in
    // finds that player again (as a kept session does); otherwise the first sign-in makes a new one.
    explicit MemoryContentService(std::shared_ptr<MemoryContentStore> store = nullptr,
                                  std::string accountId = {});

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
    const ContentTagIds& tagIds() const override { return store_->tagIds(); }

    // ---- test controls
    MemoryContentStore& store() { return *store_; }
    const std::shared_ptr<MemoryContentStore>& sharedStore() const { return store_; }
    // Results are delivered this many polls after the call (0: at once).
    void SetLatencyFrames(int frames) { latencyFrames_ = frames; }
    // The next call of `operation` fails with `error` and changes nothing.
    void FailNext(Operation operation, ServiceError error);
    // Every call for which `refuse` gives an error fails with it and changes nothing (nullptr:
    // none). Checked when the call is made, after FailNext.
    void FailWhen(std::function<std::optional<ServiceError>(const Call&)> refuse) {
        refuse_ = std::move(refuse);
    }
    const std::vector<Call>& calls() const { return calls_; }
    std::size_t CallCount(Operation operation) const;
    std::size_t pendingCount() const { return pending_.size(); }

   protected:
    void PollTransfers() override;

   private:
    struct Pending {
        int due = 0;  // polls left
        std::function<void()> run;
    };
    template <class T, class Op>
    engine::Async<T> Enqueue(Call call, bool needsPlayer, Op op);
    void RunDue();
    void SignInNow();

    std::shared_ptr<MemoryContentStore> store_;
    std::string accountId_;
    std::string playerId_;
    int latencyFrames_ = 0;
    std::deque<Pending> pending_;
    std::vector<Call> calls_;
    std::multimap<Operation, ServiceError> failures_;
    std::function<std::optional<ServiceError>(const Call&)> refuse_;
};

}  // namespace vantorra::online
