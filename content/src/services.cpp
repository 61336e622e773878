/*
 * Installs a games service that is handed a sign-in callback, instead of a sign-in result obtained
 * beforehand.
 */
#include "content/services.h"

#include <memory>

#include "online/content_service_sign_in.h"
#include "shell/games_service.h"

namespace vantorra::content {

void InstallPlatformServices() {
    SetGamesService(
        std::make_shared<ContentAccountGamesService>([] { return online::ContentServiceSignIn().SignIn(); }));
}

}  // namespace vantorra::content
