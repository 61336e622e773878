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

// What a read of the session file found: the sessions that could be read, and when the file is
// not entirely readable, why.
struct ReadSessions {
    nlohmann::json sessions = nlohmann::json::object();
    std::string problem;  // "" when the file is missing or wholly readable
};

// The whole file, or nothing when it does not exist; `problem` says why a file that exists
// could not be read.
std::optional<std::string> ReadPrivateFile(const std::string& path, std::string& problem) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) problem = std::string("cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (fstat(fd, &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) fchmod(fd, S_IRUSR | S_IWUSR);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    const int readError = errno;
    close(fd);
    if (got < 0) {
        problem = std::string("cannot be read: ") + std::strerror(readError);
        return std::nullopt;
    }
    return text;
}

// Reads {"sessions": {URL: TOKEN, ...}} as far as it goes: every entry before a point where
// the text stops being JSON, and every well-formed entry beside a malformed one, is kept.
class SessionsReader final : public nlohmann::json::json_sax_t {
   public:
    nlohmann::json sessions = nlohmann::json::object();
    std::string problem;

    bool null() override { return Other("a value that is not a token"); }
    bool boolean(bool) override { return Other("a value that is not a token"); }
    bool number_integer(number_integer_t) override { return Other("a value that is not a token"); }
    bool number_unsigned(number_unsigned_t) override { return Other("a value that is not a token"); }
    bool number_float(number_float_t, const string_t&) override {
        return Other("a value that is not a token");
    }
    bool binary(binary_t&) override { return Other("a value that is not a token"); }
    bool string(string_t& value) override {
        if (depth_ == 2 && inSessions_) {
            if (SessionStore::IsTokenText(value)) {
                sessions[key_] = value;
            } else {
                Note("a token of a form no session has");
            }
            return true;
        }
        return Other("a value that is not a token");
    }
    bool start_object(std::size_t) override {
        if (depth_ == 0) sawObject_ = true;
        if (depth_ == 1 && key_ == "sessions") inSessions_ = sawSessions_ = true;
        if (depth_ >= 2 && inSessions_) Note("a value that is not a token");
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        if (depth_ == 1) inSessions_ = false;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) Note("not a JSON object");
        if (depth_ == 1 && key_ == "sessions") Note("its sessions are not an object");
        if (depth_ >= 2 && inSessions_) Note("a value that is not a token");
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool key(string_t& value) override {
        key_ = value;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        Note("the text stops being JSON at byte " + std::to_string(position));
        return false;
    }

    void Finish() {
        if (!sawObject_) {
            Note("not a JSON object");
        } else if (!sawSessions_) {
            Note("it holds no sessions object");
        }
    }

   private:
    bool Other(const std::string& what) {
        if (depth_ == 0)
            Note("not a JSON object");
        else if (depth_ == 1 && key_ == "sessions")
            Note("its sessions are not an object");
        else if (depth_ >= 2 && inSessions_)
            Note(what);
        return true;
    }
    void Note(const std::string& what) {
        if (problem.empty()) problem = what;
    }

    int depth_ = 0;
    bool sawObject_ = false;
    bool sawSessions_ = false;
    bool inSessions_ = false;
    std::string key_;
};

ReadSessions Read(const std::string& path) {
    ReadSessions result;
    const std::optional<std::string> text = ReadPrivateFile(path, result.problem);
    if (!text) return result;
    SessionsReader reader;
    nlohmann::json::sax_parse(*text, &reader);
    reader.Finish();
    result.sessions = std::move(reader.sessions);
    result.problem = std::move(reader.problem);
    return result;
}

// Moves the unreadable file out of the way under a name of its own (never replacing another
// file), so nothing of it is lost. The new name, or "" when it could not be moved.
std::string SetAside(const std::string& path) {
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string aside = path + ".unreadable";
        if (attempt > 1) aside.append(".").append(std::to_string(attempt));
        if (link(path.c_str(), aside.c_str()) == 0) {
            unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        // No hard links here: rename, after checking that the name is free.
        struct stat existing {};
        if (lstat(aside.c_str(), &existing) == 0) continue;
        return rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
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

// Writes the sessions beside the file with mode 0600 and replaces it by a rename.
void WriteSessions(const std::string& path, const nlohmann::json& sessions) {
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

// The sessions of the file. A file that cannot be read entirely is set aside with a log line,
// and when some of its sessions could be read, they are written back as a new file.
nlohmann::json LoadSessions(const std::string& path, bool writeBack) {
    ReadSessions read = Read(path);
    if (read.problem.empty()) return std::move(read.sessions);
    const std::string aside = SetAside(path);
    const std::string kept = std::to_string(read.sessions.size()) + " session" +
                             (read.sessions.size() == 1 ? "" : "s") + " that could be read";
    if (aside.empty()) {
        engine::Log::Warning("Content session " + path + ": " + read.problem + "; it cannot be set aside (" +
                             std::strerror(errno) + "); the " + kept + " are kept");
    } else {
        engine::Log::Warning("Content session " + path + ": " + read.problem + "; the file is set aside as " +
                             aside + " and the " + kept + " are kept");
    }
    if (writeBack && !aside.empty() && !read.sessions.empty()) {
        try {
            WriteSessions(path, read.sessions);
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("Content session: ") + error.what());
        }
    }
    return std::move(read.sessions);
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
    const nlohmann::json sessions = LoadSessions(path_, true);
    const auto it = sessions.find(std::string(serviceUrl));
    if (it == sessions.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void SessionStore::Save(std::string_view serviceUrl, std::string_view token) const {
    nlohmann::json sessions = LoadSessions(path_, false);
    sessions[std::string(serviceUrl)] = std::string(token);
    WriteSessions(path_, sessions);
}

}  // namespace vantorra::online
