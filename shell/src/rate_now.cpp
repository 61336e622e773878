/*
 * Counts menu openings down in a preference and shows the rating window when the count runs out.
 */
#include "shell/rate_now.h"

#include "shell/link_opener.h"
#include "shell/pref_keys.h"

namespace vantorra {

// With waitForOpens 7, a stored 0 is refilled and becomes 6; the seventh start reaches 0 and
// prompts.
void RateNow::Start() {
    if (keys::Get(keys::PopUpCount) <= 0) keys::Set(keys::PopUpCount, waitForOpens);
    CountIndicator = keys::Get(keys::PopUpCount) - 1;
    keys::Set(keys::PopUpCount, CountIndicator);
    if (CountIndicator <= 0) ShowPopUp();
}

void RateNow::Rate() { Links().OpenURL(storePageUrl); }

void RateNow::Never() { keys::Set(keys::NeverShowPopUp, 1); }

void RateNow::ShowPopUp() {
    if (keys::Get(keys::NeverShowPopUp) == 1) return;
    if (engine::GameObject* window = PopUpWindow.get()) window->SetActive(true);
}

}  // namespace vantorra
