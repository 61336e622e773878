#include "online/content_service_sign_in.h"

#include "online/content_service_system.h"

namespace vantorra::online {

engine::Async<std::string> ContentServiceSignIn::SignIn() {
    ContentService& service = service_ ? *service_ : ContentServiceSystem::Get();
    // The sign-in initialises the services itself when they were not initialised.
    return service.SignInAnonymously();
}

}  // namespace vantorra::online
