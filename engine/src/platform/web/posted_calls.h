#pragma once
// Work the browser hands to the game between frames (a picked file, a finished download) is
// posted here and run at the start of the next frame, so the game's code still runs only inside
// the frame loop.

#include <functional>

namespace engine::platform::web {

void PostToFrameLoop(std::function<void()> call);

// Runs the calls posted so far, in order (calls they post wait for the next frame).
void RunPostedCalls();

}  // namespace engine::platform::web
