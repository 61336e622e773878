/*
 * Answers content requests from a MemoryContentStore through asynchronous results, with optional
 * delay and injected failures. The request methods hand Enqueue a record of the call and a closure
 * over the store; Enqueue logs the record, settles whether the call will fail, and runs the
 * closure at once or queues it. Queued closures wait for PollTransfers, which counts frames down
 * and delivers in call order. The player id is shared by the closures and filled in by the first
 * one that needs it.
 */
#include "online/memory_content_service.h"

#include <istream>

#include "stream_data.h"

namespace vantorra::online {

namespace {

MemoryContentService::Call NewCall(MemoryContentService::Operation operation, std::string contentId = {}) {
    MemoryContentService::Call call;
    call.operation = operation;
    call.contentId = std::move(contentId);
    return call;
}

}  // namespace

// Services built on the same store see each other's content; a null store gives this one an empty
// store of its own.
MemoryContentService::MemoryContentService(std::shared_ptr<MemoryContentStore> store, std::string accountId)
    : store_(store ? std::move(store) : std::make_shared<MemoryContentStore>()),
      accountId_(std::move(accountId)) {}

void MemoryContentService::FailNext(Operation operation, ServiceError error) {
    failures_.emplace(operation, std::move(error));
}

// Calls are logged when made, so failed calls and calls still waiting are counted too.
std::size_t MemoryContentService::CallCount(Operation operation) const {
    std::size_t count = 0;
    for (const Call& call : calls_)
        if (call.operation == operation) ++count;
    return count;
}

template <class T, class Op>
engine::Async<T> MemoryContentService::Enqueue(Call call, bool needsPlayer, Op op) {
    std::optional<ServiceError> injected;
    // The failure is settled when the call is made, not when it is delivered. An entry from
    // FailNext is used up by one call and goes before refuse_, which is not asked in that case.
    if (const auto it = failures_.find(call.operation); it != failures_.end()) {
        injected = it->second;
        failures_.erase(it);
    } else if (refuse_) {
        injected = refuse_(call);
    }
    calls_.push_back(std::move(call));
    engine::AsyncSource<T> source;
    auto run = [this, source, needsPlayer, injected, op]() mutable {
        try {
            // An injected failure comes before the sign-in and the operation, so a failed call
            // leaves the store and the player id as they were.
            if (injected) throw *injected;
            if (needsPlayer && playerId_.empty()) SignInNow();
            if constexpr (std::is_void_v<T>) {
                op();
                source.Resolve();
            } else {
                source.Resolve(op());
            }
        } catch (const ServiceError&) {
            // Only a ServiceError becomes a failed result; other exceptions leave through Enqueue
            // or PollTransfers.
            source.Fail(std::current_exception());
        }
    };
    // Even without latency a call must queue while earlier ones wait, or it would overtake them.
    if (latencyFrames_ <= 0 && pending_.empty()) {
        run();
    } else {
        pending_.push_back({latencyFrames_, std::move(run)});
    }
    return source.GetAsync();
}

void MemoryContentService::SignInNow() {
    // An id already held is kept, so repeated sign-ins give the same player.
    if (playerId_.empty()) playerId_ = accountId_.empty() ? store_->NewPlayer() : accountId_;
}

void MemoryContentService::RunDue() {
    // In call order: a call is not delivered before one made earlier.
    while (!pending_.empty() && pending_.front().due <= 0) {
        // The entry is taken off the queue before it runs, because its completion may make new
        // calls that change pending_.
        std::function<void()> run = std::move(pending_.front().run);
        pending_.pop_front();
        run();
    }
}

void MemoryContentService::PollTransfers() {
    // With a latency of 2 a call runs on the second poll. Entries held up behind a slower one go
    // on counting below zero and then run in the same poll as it.
    for (Pending& pending : pending_) --pending.due;
    RunDue();
}

engine::Async<void> MemoryContentService::InitializeServices() {
    return Enqueue<void>(NewCall(Operation::InitializeServices), false, [] {});
}

engine::Async<std::string> MemoryContentService::SignInAnonymously() {
    // No player is demanded up front because the operation itself signs in.
    return Enqueue<std::string>(NewCall(Operation::SignIn), false, [this] {
        SignInNow();
        return playerId_;
    });
}

engine::Async<protocol::ContentPage> MemoryContentService::ListContentItems(
    const ListContentOptions& options) {
    Call call = NewCall(Operation::ListContentItems);
    call.listing = options;
    // playerId_ is read inside the closure, since the sign-in may happen just before it runs.
    return Enqueue<protocol::ContentPage>(std::move(call), true,
                                          [this, options] { return store_->List(playerId_, options); });
}

engine::Async<protocol::ContentItem> MemoryContentService::GetContentItem(const std::string& contentId,
                                                                          bool includeStatistics) {
    Call call = NewCall(Operation::GetContentItem, contentId);
    call.statistics = includeStatistics;
    return Enqueue<protocol::ContentItem>(std::move(call), true, [this, contentId, includeStatistics] {
        return store_->Get(playerId_, contentId, includeStatistics);
    });
}

engine::Async<protocol::ContentItem> MemoryContentService::CreateContentItem(const NewContentItem& item,
                                                                             std::istream& data) {
    Call call = NewCall(Operation::CreateContentItem);
    call.created = item;
    // The stream is read while the call is being made, so the caller may drop it before a delayed
    // call is delivered.
    return Enqueue<protocol::ContentItem>(std::move(call), true, [this, item, bytes = ReadStreamData(data)] {
        return store_->Create(playerId_, item, bytes);
    });
}

engine::Async<std::string> MemoryContentService::DownloadContentData(const protocol::ContentItem& item) {
    Call call = NewCall(Operation::DownloadContentData);
    call.contentId = item.id;
    return Enqueue<std::string>(std::move(call), true,
                                [this, id = item.id] { return store_->Download(playerId_, id); });
}

engine::Async<void> MemoryContentService::DeleteContentItem(const std::string& contentId) {
    Call call = NewCall(Operation::DeleteContentItem, contentId);
    return Enqueue<void>(std::move(call), true, [this, contentId] { store_->Delete(playerId_, contentId); });
}

engine::Async<void> MemoryContentService::CreateSubscription(const std::string& contentId) {
    Call call = NewCall(Operation::CreateSubscription, contentId);
    return Enqueue<void>(std::move(call), true,
                         [this, contentId] { store_->Subscribe(playerId_, contentId, true); });
}

engine::Async<void> MemoryContentService::DeleteSubscription(const std::string& contentId) {
    Call call = NewCall(Operation::DeleteSubscription, contentId);
    return Enqueue<void>(std::move(call), true,
                         [this, contentId] { store_->Subscribe(playerId_, contentId, false); });
}

engine::Async<std::vector<protocol::Subscription>> MemoryContentService::ListSubscriptions() {
    return Enqueue<std::vector<protocol::Subscription>>(NewCall(Operation::ListSubscriptions), true,
                                                        [this] { return store_->Subscriptions(playerId_); });
}

engine::Async<std::vector<protocol::Tag>> MemoryContentService::ListTags() {
    return Enqueue<std::vector<protocol::Tag>>(NewCall(Operation::ListTags), true,
                                               [this] { return store_->Tags(); });
}

}  // namespace vantorra::online
