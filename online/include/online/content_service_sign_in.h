#pragma once
// The games-service sign-in of the desktop game: the player is authenticated by signing in the
// content service's anonymous account, and the games service's player identifier is that
// account's identifier. PlayGamesManager awaits SignIn in a routine:
//
//   try {
//       const std::string playerId = co_await signIn.SignIn();
//       ... success: "ID: " + playerId
//   } catch (const online::ServiceError&) {
//       ... failure: "Login failed"
//   }

#include <string>

#include "engine/routine.h"
#include "online/content_service.h"

namespace vantorra::online {

class ContentServiceSignIn {
   public:
    // Signs in through `service`, or through ContentServiceSystem::Get() of the running World
    // when it is nullptr.
    explicit ContentServiceSignIn(ContentService* service = nullptr) : service_(service) {}

    // Completes with the player's identifier, or fails with a ServiceError. A sign-in of the
    // content client already under way is joined, not repeated.
    engine::Async<std::string> SignIn();

   private:
    ContentService* service_ = nullptr;
};

}  // namespace vantorra::online
