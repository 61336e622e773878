#pragma once
// The games service the game signs in to at start-up (PlayGamesManager). Only the authenticate
// call, its success-or-failure answer and the player identifier are the game's business.
//
// The desktop build signs in with the content service's anonymous account: the sign-in succeeds
// when the service answers, and the identifier is the content service's player identifier.

#include <functional>
#include <memory>
#include <string>

#include "engine/routine.h"

namespace vantorra {

class GamesService {
   public:
    virtual ~GamesService() = default;
    // Asks the service to authenticate the player. Completes on the main thread with the player's
    // identifier, or fails (any exception) when the player is not signed in.
    virtual engine::Async<std::string> Authenticate() = 0;
};

// The desktop games service: signs in with the content service's anonymous account. The
// application hands it the content client's sign-in, e.g.
//   SetGamesService(std::make_shared<ContentAccountGamesService>(
//       [&client] { return client.SignInAnonymously(); }));
// An empty function (no content client) fails every sign-in.
class ContentAccountGamesService final : public GamesService {
   public:
    using SignInFunction = std::function<engine::Async<std::string>()>;
    explicit ContentAccountGamesService(SignInFunction signInAnonymously);
    engine::Async<std::string> Authenticate() override;

   private:
    SignInFunction signIn_;
};

// A service whose answer the test gives: Authenticate() returns a pending result that Succeed or
// Fail completes (or one decided in advance with `autoAnswer`).
class FakeGamesService final : public GamesService {
   public:
    engine::Async<std::string> Authenticate() override;
    void Succeed(const std::string& playerId);
    void Fail(const std::string& reason = "sign-in refused");

    int calls = 0;
    enum class AutoAnswer { None, Succeed, Fail } autoAnswer = AutoAnswer::None;
    std::string autoPlayerId = "player-1";

   private:
    engine::AsyncSource<std::string> pending_;
};

// The process's games service; none until the application sets one (a sign-in then fails).
std::shared_ptr<GamesService> CurrentGamesService();
void SetGamesService(std::shared_ptr<GamesService> service);

}  // namespace vantorra
