/*
 * Holds one content service per world, built from the loaded settings on first use unless another
 * was installed, and polls it from both frame hooks.
 */
#include "online/content_service_system.h"

#include "online/content_service_config.h"
#include "online/http_content_service.h"

namespace vantorra::online {

ContentService& ContentServiceSystem::Get() {
    return engine::World::Current().System<ContentServiceSystem>().service();
}

// Destroys the service held before, so references to it from earlier Get calls dangle.
ContentService& ContentServiceSystem::Install(std::unique_ptr<ContentService> service) {
    ContentServiceSystem& system = engine::World::Current().System<ContentServiceSystem>();
    system.service_ = std::move(service);
    return *system.service_;
}

ContentService& ContentServiceSystem::service() {
    if (!service_) service_ = std::make_unique<HttpContentService>(LoadContentServiceConfig());
    return *service_;
}

void ContentServiceSystem::BeginFrame() {
    // Polling alone does not create a service.
    if (service_) service_->Poll();
}

void ContentServiceSystem::EndFrame() {
    if (service_) service_->Poll();
}

}  // namespace vantorra::online
