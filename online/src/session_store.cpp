#include "online/session_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/log.h"
#include "engine/paths.h"

namespace vantorra::online {

namespace {

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> ReadPrivateFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) engine::Log::Warning("Content session " + path + ": cannot be opened");
        return std::nullopt;
    }
    struct stat status {};
    if (fstat(fd, &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) fchmod(fd, S_IRUSR | S_IWUSR);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    if (got < 0) return std::nullopt;
    return text;
}

nlohmann::json Sessions(const std::optional<std::string>& text) {
    if (!text) return nlohmann::json::object();
    nlohmann::json file = nlohmann::json::parse(*text, nullptr, false);
    if (file.is_discarded() || !file.is_object() || !file.contains("sessions") ||
        !file["sessions"].is_object())
        return nlohmann::json::object();
    return file["sessions"];
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = write(fd, text.data() + written, text.size() - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        }
        written += static_cast<std::size_t>(put);
    }
}

}  // namespace

std::string SessionStore::DefaultPath() {
    return engine::paths::PersistentDataPath() + std::string(kSessionFileName);
}

SessionStore::SessionStore(std::string path) : path_(path.empty() ? DefaultPath() : std::move(path)) {}

bool SessionStore::IsTokenText(std::string_view token) {
    if (token.empty() || token.size() > 512) return false;
    for (const char c : token) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
        if (!allowed) return false;
    }
    return true;
}

std::optional<std::string> SessionStore::Load(std::string_view serviceUrl) const {
    const nlohmann::json sessions = Sessions(ReadPrivateFile(path_));
    const auto it = sessions.find(std::string(serviceUrl));
    if (it == sessions.end() || !it->is_string() || !IsTokenText(it->get<std::string>())) return std::nullopt;
    return it->get<std::string>();
}

void SessionStore::Save(std::string_view serviceUrl, std::string_view token) const {
    const std::string& path = path_;
    nlohmann::json sessions = Sessions(ReadPrivateFile(path));
    sessions[std::string(serviceUrl)] = std::string(token);
    const std::string text = nlohmann::json{{"sessions", sessions}}.dump(2) + "\n";

    std::string temporary = path + ".XXXXXX";
    // mkstemp creates the file with mode 0600 and O_EXCL, so it is never readable by others.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throw std::runtime_error("cannot create a file beside " + path + ": " + std::strerror(errno));
    try {
        fchmod(fd, S_IRUSR | S_IWUSR);
        WriteAll(fd, text, temporary);
        if (fsync(fd) != 0)
            throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(errno));
    } catch (...) {
        close(fd);
        unlink(temporary.c_str());
        throw;
    }
    close(fd);
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(temporary.c_str());
        throw std::runtime_error("cannot replace " + path + ": " + reason);
    }
}

}  // namespace vantorra::online
