#pragma once
// The kept sessions of the anonymous account: one token per service address, in a file only the
// user can read and write (mode 0600), by default the persistent data folder +
// "content_session.json".
// The player keeps the same account, and with it its uploads and subscriptions, across restarts.
// Tokens are never logged; errors name the file, never its content.
//
// A file that cannot be read entirely (cut short, not JSON, an entry that is not a token, no
// permission) is set aside, renamed to the file's name + ".unreadable" (".unreadable.2", ... when
// that name is taken; never deleted nor replaced), with a warning in the log. The sessions that
// could still be read are kept: Load writes them back as a new file, Save keeps them beside the
// new one.

#include <optional>
#include <string>
#include <string_view>

namespace vantorra::online {

inline constexpr std::string_view kSessionFileName = "content_session.json";

class SessionStore {
   public:
    // The sessions kept in `path` ("" for DefaultPath()).
    explicit SessionStore(std::string path = {});

    // The token kept for `serviceUrl`, when there is a readable one. A file readable by others
    // is first narrowed to 0600.
    std::optional<std::string> Load(std::string_view serviceUrl) const;

    // Keeps `token` for `serviceUrl` (the tokens of other addresses stay). The new file is
    // written beside the old one with mode 0600 and replaces it by a rename, so a failed write
    // keeps the previous file. Throws std::runtime_error when it cannot be written.
    void Save(std::string_view serviceUrl, std::string_view token) const;

    const std::string& path() const { return path_; }

    // A token's form: 1 to 512 characters of A-Z a-z 0-9 - . _ ~ + / = (what may follow
    // "Bearer " in a header).
    static bool IsTokenText(std::string_view token);

    static std::string DefaultPath();

   private:
    std::string path_;
};

}  // namespace vantorra::online
