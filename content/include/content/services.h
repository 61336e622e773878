#pragma once
// The platform services the desktop game runs with, installed once at start-up.

namespace vantorra::content {

// Sets the games service: the desktop build signs the player in with the content service's
// anonymous account (the sign-in succeeds when the content service answers).
void InstallPlatformServices();

}  // namespace vantorra::content
