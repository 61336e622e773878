#pragma once
// The content service of the running World, and what drives it from the frame loop.
//
// The game's online components reach the service through ContentServiceSystem::Get(). Unless a
// service was installed, the first Get() builds an HttpContentService from the configuration
// (LoadContentServiceConfig). Tests install a MemoryContentService or an HttpContentService of
// their own before the components start.

#include <memory>

#include "engine/world.h"
#include "online/content_service.h"

namespace vantorra::online {

class ContentServiceSystem final : public engine::EngineSystem {
   public:
    // The service of the running World.
    static ContentService& Get();
    // Replaces the service of the running World (the previous one is dropped with its requests).
    static ContentService& Install(std::unique_ptr<ContentService> service);

    ContentService& service();

    // Both move the service's transfers on, so an answer that arrived during a frame is taken
    // in at its end and the waiting routine resumes in the next frame.
    void BeginFrame() override;
    void EndFrame() override;

   private:
    std::unique_ptr<ContentService> service_;
};

}  // namespace vantorra::online
