/*
 * Checks a link's form before it is opened or recorded, and logs a warning for a refused one.
 * Links gives the opener set by SetLinkOpener, or the desktop one while none is set.
 */
#include "shell/link_opener.h"

#include <SDL.h>

#include "engine/log.h"

namespace vantorra {

namespace {

std::shared_ptr<LinkOpener>& Current() {
    static std::shared_ptr<LinkOpener> opener;
    return opener;
}

bool Refuse(const std::string& url) {
    engine::Log::Warning("Link refused: " + url);
    return false;
}

}  // namespace

bool IsOpenableLink(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    // Unsigned, so bytes from 0x80 up do not turn negative and count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool DesktopLinkOpener::OpenURL(const std::string& url) {
    if (!IsOpenableLink(url)) return Refuse(url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine::Log::Warning("Could not open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool RecordingLinkOpener::OpenURL(const std::string& url) {
    if (!IsOpenableLink(url)) return Refuse(url);
    opened.push_back(url);
    return true;
}

LinkOpener& Links() {
    static DesktopLinkOpener desktop;
    return Current() ? *Current() : desktop;
}

void SetLinkOpener(std::shared_ptr<LinkOpener> opener) { Current() = std::move(opener); }

}  // namespace vantorra
