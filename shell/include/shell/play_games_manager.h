#pragma once
// The games-service sign-in at start-up. "Logged" is 0 from start-up until the service answers
// with success (then 1); the main menu enables its online buttons while it is 1.

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "shell/games_service.h"

namespace vantorra {

enum class SignInStatus { Success, Failed };

class PlayGamesManager : public engine::Component {
    ENGINE_COMPONENT(PlayGamesManager)
   public:
    engine::Ref<engine::Text> idText;  // sign-in state
    // The service to sign in to; none: the process's CurrentGamesService().
    std::shared_ptr<GamesService> service;

    // Asks the games service to authenticate the player; the answer arrives later through
    // ProcessAuthentication.
    void SignIn();
    // Success: "Logged" = 1 and idText shows "ID: " + the identifier. Any other status: idText
    // shows "Login failed" and "Logged" = 0.
    void ProcessAuthentication(SignInStatus status, const std::string& playerId = {});

    // "Logged" = 0, SignIn(), idText shows "Not Logged In".
    void Start() override;

   private:
    engine::Routine Authenticate(std::shared_ptr<GamesService> games);
    void Show(const std::string& text);
};

}  // namespace vantorra
