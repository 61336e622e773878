#pragma once
// Start-up of the media part: the systems of rendering, the UI, UI events and audio.

namespace engine {

class World;

// Creates the systems of the window, render, UI and audio part that do not exist yet (install a
// real renderer or audio output first). Systems are otherwise made on first use, which may fall
// in the middle of a frame; calling this after creating the World avoids that.
void CreateMediaSystems(World& world);

}  // namespace engine
