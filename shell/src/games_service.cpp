/*
 * Supplies the sign-in used by the games-service code: one implementation forwards to a given
 * function, the other gives scripted answers. Failures travel inside the returned Async, so a
 * caller meets them when it awaits. The service in use is a shared pointer that SetGamesService
 * replaces.
 */
#include "shell/games_service.h"

#include <stdexcept>

namespace vantorra {

namespace {

// Created on first use and returned by reference so that the setter can assign to it; null until a
// service is set.
std::shared_ptr<GamesService>& Current() {
    static std::shared_ptr<GamesService> service;
    return service;
}

template <class T>
engine::Async<T> FailedWith(const std::string& reason) {
    return engine::Async<T>::Failed(std::make_exception_ptr(std::runtime_error(reason)));
}

}  // namespace

ContentAccountGamesService::ContentAccountGamesService(SignInFunction signInAnonymously)
    : signIn_(std::move(signInAnonymously)) {}

engine::Async<std::string> ContentAccountGamesService::Authenticate() {
    if (!signIn_) return FailedWith<std::string>("no content service");
    return signIn_();
}

engine::Async<std::string> FakeGamesService::Authenticate() {
    ++calls;
    switch (autoAnswer) {
        case AutoAnswer::Succeed:
            return engine::Async<std::string>::Resolved(autoPlayerId);
        case AutoAnswer::Fail:
            return FailedWith<std::string>("sign-in refused");
        case AutoAnswer::None:
            break;
    }
    // A fresh source for each call: Succeed and Fail answer the latest unanswered request.
    pending_ = engine::AsyncSource<std::string>();
    return pending_.GetAsync();
}

void FakeGamesService::Succeed(const std::string& playerId) { pending_.Resolve(playerId); }

void FakeGamesService::Fail(const std::string& reason) {
    pending_.Fail(std::make_exception_ptr(std::runtime_error(reason)));
}

std::shared_ptr<GamesService> CurrentGamesService() { return Current(); }
void SetGamesService(std::shared_ptr<GamesService> service) { Current() = std::move(service); }

}  // namespace vantorra
