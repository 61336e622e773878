/*
 * Turns a request body into an UploadForm without holding the data part in memory.
 * ReceiveUploadForm passes chunks of at most 64 KiB to the parser, whose callbacks in FormReader
 * send each part to the temporary file, to a text or nowhere. A callback that refuses records its
 * reason, which is reported ahead of the parser's own problem. The stored file is read back by
 * explicit offset, through FileDataSource or ReadAll.
 */
#include "upload_form.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <system_error>
#include <vector>

#include "online/protocol.h"
#include "server/multipart.h"

namespace vantorra::server {

namespace error_code = protocol::error_code;

TempFile::TempFile(const std::string& folder) {
    fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These are the errors open gives when the file system or kernel does not support O_TMPFILE.
    // Any other one, such as a missing permission, goes straight to the throw.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string path = folder + "/vantorra-upload-XXXXXX";
        // mkostemp writes the chosen name over the X's in path, so unlink removes the right entry;
        // the open descriptor keeps the file alive.
        fd_ = mkostemp(path.data(), O_CLOEXEC);
        if (fd_ >= 0) unlink(path.c_str());
    }
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary file in " + folder);
}

TempFile::~TempFile() {
    if (fd_ >= 0) close(fd_);
}

// pwrite may take only some of the bytes, so the loop carries on after those written. size_ is
// both the length and the next write position; after a failure it still counts what was written
// before.
bool TempFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        size_ += static_cast<std::uint64_t>(written);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A positioned read leaves the descriptor's own offset alone, so readers with separate offsets do
// not disturb each other. It may return fewer bytes than asked for.
std::size_t TempFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t capacity) const {
    while (true) {
        const ssize_t got = pread(fd_, buffer, capacity, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw StoreError(StoreError::Kind::Internal, "cannot read the uploaded data back");
        return static_cast<std::size_t>(got);
    }
}

std::string TempFile::ReadAll() const {
    std::string text(static_cast<std::size_t>(size_), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t got = ReadAt(done, text.data() + done, text.size() - done);
        // The file ended before size_ bytes; returning here would pass off the zero fill as
        // content.
        if (got == 0) throw StoreError(StoreError::Kind::Internal, "the uploaded data came back short");
        done += got;
    }
    return text;
}

// Advances by the bytes actually read, so a short read loses nothing. There is no rewind: a second
// pass needs a new source.
std::size_t FileDataSource::Read(char* buffer, std::size_t capacity) {
    const std::size_t got = file_.ReadAt(offset_, buffer, capacity);
    offset_ += got;
    return got;
}

namespace {

// Parts a form may have at most: the six the service reads and a few it ignores.
constexpr std::size_t kMaxParts = 32;

bool IsTextPart(std::string_view name) {
    return name == protocol::upload::kName || name == protocol::upload::kDescription ||
           name == protocol::upload::kCustomId || name == protocol::upload::kIsPublic ||
           name == protocol::upload::kTagIds;
}

// Tracks the part in progress: inData_ for the file, text_ for a kept text, neither for an ignored
// part. Limits, folder and form are held by reference and must outlive the reader.
class FormReader final : public MultipartParser::Handler {
   public:
    FormReader(const UploadLimits& limits, const std::string& tempFolder, UploadForm& form)
        : limits_(limits), tempFolder_(tempFolder), form_(form) {}

    bool OnPart(const MultipartParser::Part& part) override {
        // Ignored parts count too, which also bounds seen_: the 33rd part is refused.
        if (++parts_ > kMaxParts)
            return Refuse({400, error_code::kBadRequest, "the form has too many parts"});
        // Each part at most once: a repeated part would leave it unclear which one counts.
        if (!seen_.insert(part.name).second) {
            return Refuse({400, error_code::kBadRequest,
                           "the part \"" + part.name.substr(0, 64) + "\" appears more than once"});
        }
        text_ = nullptr;
        inData_ = false;
        if (part.name == protocol::upload::kData) {
            try {
                form_.data.emplace(tempFolder_);
            } catch (const std::system_error& error) {
                return Refuse({503, error_code::kUnavailable, "the upload cannot be taken now"});
            }
            inData_ = true;
        } else if (IsTextPart(part.name)) {
            // Creates the entry even if no bytes follow, so an empty part differs from an absent
            // one. Map entries do not move, so the pointer stays good.
            text_ = &form_.texts[part.name];
        }
        return true;
    }

    bool OnData(std::string_view bytes) override {
        if (inData_) {
            // Checked before writing, so the file never passes the limit: with a limit of 100 and
            // 90 stored, 10 more bytes fit and 11 are refused.
            if (form_.data->size() + bytes.size() > limits_.maxDataBytes) {
                return Refuse({413, error_code::kPayloadTooLarge,
                               "the data is larger than " + std::to_string(limits_.maxDataBytes) + " bytes"});
            }
            hasher_.Update(bytes);
            if (!form_.data->Append(bytes))
                return Refuse(
                    {507, error_code::kInsufficientStorage, "the service has no room for the upload now"});
        } else if (text_ != nullptr) {
            if (text_->size() + bytes.size() > limits_.maxTextBytes) {
                return Refuse(
                    {422, error_code::kInvalidContent, "the " + CurrentName() + " part is too long"});
            }
            text_->append(bytes);
        }
        return true;
    }

    bool OnPartEnd() override {
        if (inData_) {
            // The etag is set only when the data part ends, and for an empty part as well.
            const engine::Sha256Digest digest = hasher_.Finish();
            form_.etag = engine::ToHex(digest.data(), digest.size());
        }
        text_ = nullptr;
        inData_ = false;
        return true;
    }

    const std::optional<Refusal>& refusal() const { return refusal_; }

   private:
    // Returns false so that a callback can record its reason and stop in one statement.
    bool Refuse(Refusal refusal) {
        refusal_ = std::move(refusal);
        return false;
    }

    // Only the pointer to the text is kept, so the name is found by comparing addresses.
    std::string CurrentName() const {
        for (const auto& [name, text] : form_.texts)
            if (&text == text_) return name;
        return "text";
    }

    const UploadLimits& limits_;
    const std::string& tempFolder_;
    UploadForm& form_;
    std::set<std::string> seen_;
    std::size_t parts_ = 0;
    std::string* text_ = nullptr;
    bool inData_ = false;
    engine::Sha256Hasher hasher_;
    std::optional<Refusal> refusal_;
};

}  // namespace

std::optional<Refusal> ReceiveUploadForm(BodyReader& body, const std::string& boundary,
                                         const UploadLimits& limits, const std::string& tempFolder,
                                         UploadForm& form) {
    FormReader reader(limits, tempFolder, form);
    MultipartParser parser(boundary, reader);
    std::vector<char> buffer(64 * 1024);
    // A read of 0 ends the loop whether the body is complete or broke off; state() tells which.
    while (const std::size_t got = body.Read(buffer.data(), buffer.size())) {
        if (!parser.Feed(std::string_view(buffer.data(), got))) {
            if (reader.refusal()) return reader.refusal();
            return Refusal{400, error_code::kBadRequest,
                           "the upload is not a well-formed form: " + parser.problem()};
        }
    }
    // So an empty result alone does not mean success: the caller must also check the body's state
    // before using the form.
    if (body.state() != BodyReader::State::Done) return std::nullopt;  // the caller says why
    if (!parser.Finish())
        return Refusal{400, error_code::kBadRequest,
                       "the upload is not a well-formed form: " + parser.problem()};
    return std::nullopt;
}

}  // namespace vantorra::server
