#pragma once
// Interstitial pacing on the scene object "AdsManager". No advert is ever shown: the counter only
// marks the moments where one would be, and the callers (level run, infinite mode) read the
// stored "IadCount" and treat 0 as such a moment.

#include "engine/component.h"

namespace vantorra {

class AdsManager : public engine::Component {
    ENGINE_COMPONENT(AdsManager)
   public:
    static inline int ShowIad = 0;  // the countdown of this run, shared by all instances
    int TheValueIs = 0;             // copy of ShowIad for display, refreshed every frame
    int waitClicks = 5;             // length of the countdown

    // Counts one paced action: nothing until "HasPlayed" is 1; then ShowIad becomes waitClicks
    // when it is 0 or less, else decreases by 1, and is stored in "IadCount". Successive calls
    // store 5, 4, 3, 2, 1, 0, 5, ...
    void PlayInterAd();

    // True when a paced action (replay, return to the menu) should only count this time: the
    // stored "IadCount" is 0 or less and pacing runs ("HasPlayed" 1). Before any built-in level
    // was played the countdown never moves, so nothing waits on it.
    static bool ActionWaitsForInterstitial();

    // The advertising service's entry points; they do nothing.
    void LoadAds() {}
    void PlayRewardAd() {}
    void OnInitializationComplete() {}
    void OnAdLoaded() {}
    void OnAdShown() {}
    void OnAdClicked() {}

    // The scene's pacing counter: the object "AdsManager", else any AdsManager.
    static AdsManager* Find();

    void Start() override;
    void Update() override;
};

}  // namespace vantorra
