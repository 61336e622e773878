/*
 * Runs the sign-in as a coroutine and records its outcome in the Logged preference and the label.
 * Start clears Logged, so a success from an earlier run does not carry over.
 */
#include "shell/play_games_manager.h"

#include <exception>

#include "engine/log.h"
#include "shell/pref_keys.h"

namespace vantorra {

void PlayGamesManager::Start() {
    keys::Set(keys::Logged, 0);
    SignIn();
    Show("Not Logged In");
}

void PlayGamesManager::SignIn() {
    // A service set on this component takes precedence over the shared one.
    std::shared_ptr<GamesService> games = service ? service : CurrentGamesService();
    StartCoroutine(Authenticate(std::move(games)));
}

// The pointer is taken by value, so the coroutine keeps the service alive while it waits.
engine::Routine PlayGamesManager::Authenticate(std::shared_ptr<GamesService> games) {
    if (!games) {
        // No service: the answer still comes later, as from a real one.
        co_await engine::NextFrame();
        ProcessAuthentication(SignInStatus::Failed);
        co_return;
    }
    engine::Async<std::string> answer = games->Authenticate();
    std::string playerId;
    // Set only after the await returns, so any exception leaves it false and both outcomes meet in
    // the single call below.
    bool signedIn = false;
    try {
        playerId = co_await answer;
        signedIn = true;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Games service sign-in failed: ") + e.what());
    } catch (...) {
        engine::Log::Warning("Games service sign-in failed");
    }
    ProcessAuthentication(signedIn ? SignInStatus::Success : SignInStatus::Failed, playerId);
}

void PlayGamesManager::ProcessAuthentication(SignInStatus status, const std::string& playerId) {
    if (status == SignInStatus::Success) {
        keys::Set(keys::Logged, 1);
        Show("ID: " + playerId);
    } else {
        Show("Login failed");
        keys::Set(keys::Logged, 0);
    }
}

void PlayGamesManager::Show(const std::string& text) {
    if (engine::Text* label = idText.get()) label->text = text;
}

}  // namespace vantorra
