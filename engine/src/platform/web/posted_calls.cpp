/*
 * Keeps a queue of callbacks that the frame loop drains once a frame.
 */
#include "posted_calls.h"

#include <utility>
#include <vector>

namespace engine::platform::web {
namespace {

std::vector<std::function<void()>>& Posted() {
    static std::vector<std::function<void()>> calls;
    return calls;
}

}  // namespace

void PostToFrameLoop(std::function<void()> call) { Posted().push_back(std::move(call)); }

void RunPostedCalls() {
    std::vector<std::function<void()>> calls;
    // Swapping first leaves the queue empty, so a call that posts another cannot disturb this
    // iteration.
    calls.swap(Posted());
    for (auto& call : calls) call();
}

}  // namespace engine::platform::web
