#pragma once
// The rating prompt of the main menu: shown on every seventh opening of the menu, never again once
// the player chose "never".

#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace vantorra {

// The game's page in the app store (configuration; a scene may set another).
inline constexpr const char* kStorePageUrl =
    "https://play.google.com/store/apps/details?id=com.vantorra.game";

class RateNow : public engine::Component {
    ENGINE_COMPONENT(RateNow)
   public:
    int waitForOpens = 7;                         // openings between two prompts
    engine::Ref<engine::GameObject> PopUpWindow;  // the prompt
    int CountIndicator = 0;                       // the countdown after this opening, for display
    std::string storePageUrl = kStorePageUrl;

    // Opens the store page with the platform's link opener.
    void Rate();
    // Stores "NeverShowPopUp" = 1.
    void Never();
    // Shows the prompt unless "NeverShowPopUp" is 1.
    void ShowPopUp();

    // One opening of the menu: refills "PopUpCount" with waitForOpens when it is 0 or less, counts
    // it down by one and shows the prompt when it reaches 0 or less.
    void Start() override;
};

}  // namespace vantorra
