/*
 * Counts down calls of PlayInterAd while HasPlayed is 1, and reports from the stored count when an
 * action has to wait for an interstitial.
 */
#include "shell/ads_manager.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "shell/pref_keys.h"

namespace vantorra {

void AdsManager::Start() {
    ShowIad = keys::Get(keys::IadCount);
    if (keys::Get(keys::HasPlayed) == 0) ShowIad = waitClicks;
}

void AdsManager::Update() { TheValueIs = ShowIad; }

void AdsManager::PlayInterAd() {
    if (keys::Get(keys::HasPlayed) != 1) return;
    // With waitClicks 3 the count runs 0, 3, 2, 1, 0.
    ShowIad = ShowIad <= 0 ? waitClicks : ShowIad - 1;
    keys::Set(keys::IadCount, ShowIad);
}

bool AdsManager::ActionWaitsForInterstitial() {
    // Ask before PlayInterAd, which turns a count of 0 back into waitClicks.
    return keys::Get(keys::HasPlayed) == 1 && keys::Get(keys::IadCount) <= 0;
}

AdsManager* AdsManager::Find() {
    if (engine::GameObject* go = engine::GameObject::Find("AdsManager"))
        if (auto* ads = go->GetComponent<AdsManager>()) return ads;
    return engine::FindObjectOfType<AdsManager>();
}

}  // namespace vantorra
