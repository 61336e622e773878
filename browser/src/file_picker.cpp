/*
 * Holds the process-wide file picker and lists folders for browsing. Callers reach the picker
 * through Current(), which reads a slot that starts with NoPicker and that Install() refills.
 * PlatformFilePicker() only wraps the engine's picker, so its result has to be passed to Install()
 * to take effect. ListFolder() and HomeFolder() work without the slot.
 */
#include "browser/file_picker.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/file_picker.h"
#include "engine/log.h"

namespace vantorra::browser {

namespace {

namespace fs = std::filesystem;

// Without a picker UI installed a pick is cancelled and an export refused at once.
class NoPicker final : public FilePicker {
   public:
    bool IsBusy() const override { return false; }
    std::string FileTypeForExtension(const std::string& extension) const override { return "." + extension; }
    void PickFile(const std::vector<std::string>&,
                  std::function<void(std::optional<std::string>)> done) override {
        // The callback runs before PickFile returns, so a caller must have its own state ready
        // before the call.
        done(std::nullopt);
    }
    void ExportFile(const std::string&, std::function<void(bool)> done) override { done(false); }
};

// The platform picker behind the lists' interface.
class PlatformPicker final : public FilePicker {
   public:
    explicit PlatformPicker(std::unique_ptr<engine::FilePicker> platform) : platform_(std::move(platform)) {}
    void RequestPermission(bool readOnly) override { platform_->RequestPermission(readOnly); }
    bool IsBusy() const override { return platform_->IsBusy(); }
    std::string FileTypeForExtension(const std::string& extension) const override {
        return platform_->FileTypeForExtension(extension);
    }
    void PickFile(const std::vector<std::string>& fileTypes,
                  std::function<void(std::optional<std::string>)> done) override {
        // An empty path from the engine becomes nullopt, so callers test the optional and not the
        // string.
        platform_->PickFile(fileTypes, [done = std::move(done)](std::string path) {
            done(path.empty() ? std::nullopt : std::optional<std::string>(std::move(path)));
        });
    }
    void ExportFile(const std::string& path, std::function<void(bool)> done) override {
        platform_->ExportFile(path, std::move(done));
    }

   private:
    std::unique_ptr<engine::FilePicker> platform_;
};

std::unique_ptr<FilePicker>& Slot() {
    static std::unique_ptr<FilePicker> picker = std::make_unique<NoPicker>();
    return picker;
}

}  // namespace

FilePicker& FilePicker::Current() { return *Slot(); }

// Replacing the picker destroys the old one, so a reference from Current() must not be kept across
// this call. Null puts NoPicker back, which keeps the slot filled for Current() to dereference.
void FilePicker::Install(std::unique_ptr<FilePicker> picker) {
    Slot() = picker ? std::move(picker) : std::make_unique<NoPicker>();
}

std::unique_ptr<FilePicker> PlatformFilePicker() {
    std::unique_ptr<engine::FilePicker> platform = engine::CreatePlatformFilePicker();
    if (!platform) return nullptr;
    return std::make_unique<PlatformPicker>(std::move(platform));
}

FolderListing ListFolder(const std::string& folder) {
    FolderListing listing;
    listing.folder = folder;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        listing.error = ec.message();
        return listing;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A separate error code keeps an entry whose type cannot be read from ending the whole
        // listing; it is just left out.
        std::error_code kind;
        if (it->is_directory(kind))
            listing.folders.push_back(name);
        else if (it->is_regular_file(kind) && it->path().extension() == ".json")
            listing.files.push_back(name);
    }
    // A failed increment turns the iterator into the end iterator, so the loop can finish normally
    // with ec set. The names gathered so far are dropped so that a partial listing is not taken
    // for a full one.
    if (ec) {
        listing.folders.clear();
        listing.files.clear();
        listing.error = ec.message();
    }
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

}  // namespace vantorra::browser
