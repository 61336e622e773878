#pragma once
// An upload's multipart form as it arrives: the text parts in memory (each within its own small
// limit), the data part straight into an unnamed temporary file, hashed on the way.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/sha256.h"
#include "refusal.h"
#include "server/content_store.h"
#include "server/http_body.h"

namespace vantorra::server {

// A file without a name in a folder (O_TMPFILE), gone when closed, also after a crash.
class TempFile {
   public:
    // Throws std::system_error when the folder cannot hold one.
    explicit TempFile(const std::string& folder);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // False when the bytes could not all be written (the disk is full).
    bool Append(std::string_view bytes);
    std::uint64_t size() const { return size_; }
    // The whole content (for the checks that need it in memory).
    std::string ReadAll() const;
    // Reads from offset; returns the bytes copied (0 at the end). Throws StoreError on failure.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t capacity) const;

   private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The file's bytes for the store, from the start.
class FileDataSource final : public ItemDataSource {
   public:
    explicit FileDataSource(const TempFile& file) : file_(file) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(file_.size()); }
    std::size_t Read(char* buffer, std::size_t capacity) override;

   private:
    const TempFile& file_;
    std::uint64_t offset_ = 0;
};

struct UploadLimits {
    std::uint64_t maxDataBytes = 0;
    std::size_t maxTextBytes = 0;  // bytes of any one text part
};

struct UploadForm {
    std::map<std::string, std::string> texts;  // by part name, each part at most once
    std::optional<TempFile> data;              // the "data" part
    std::string etag;                          // SHA-256 of the data, in hexadecimal
};

// Reads the body as a multipart form with the boundary. On success every byte of the body was
// read. A refusal (malformed form, repeated part, a part over its limit, a body that broke off)
// may come before the end of the body.
std::optional<Refusal> ReceiveUploadForm(BodyReader& body, const std::string& boundary,
                                         const UploadLimits& limits, const std::string& tempFolder,
                                         UploadForm& form);

}  // namespace vantorra::server
