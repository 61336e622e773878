#pragma once
// Opening a link in the device's browser or app store.
//
// The game opens only links of its configuration (the store page, the maker's pages), and only
// http and https links: anything else (file:, javascript:, a text with control characters) is
// refused and logged, so a bad configuration value cannot start a local program.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantorra {

class LinkOpener {
   public:
    virtual ~LinkOpener() = default;
    // Hands the link to the platform; false (logged) when it was refused or could not be opened.
    virtual bool OpenURL(const std::string& url) = 0;
};

// True for an http:// or https:// link with a host and no spaces or control characters.
bool IsOpenableLink(std::string_view url);

// The desktop one: SDL_OpenURL (the system's default browser).
class DesktopLinkOpener final : public LinkOpener {
   public:
    bool OpenURL(const std::string& url) override;
};

// Records the links instead of opening them (tests, headless runs).
class RecordingLinkOpener final : public LinkOpener {
   public:
    bool OpenURL(const std::string& url) override;
    std::vector<std::string> opened;
};

// The process's link opener: the desktop one unless another was set. SetLinkOpener(nullptr)
// restores the desktop one.
LinkOpener& Links();
void SetLinkOpener(std::shared_ptr<LinkOpener> opener);

}  // namespace vantorra
