/*
 * Runs one pick or export at a time: a request sets the mode, keeps its callback and lists the
 * home folder, and the panel then navigates until a file is chosen, a copy succeeds or the player
 * cancels. All navigation goes through Open, which replaces the listing and notifies the panel. An
 * ending moves the callback out, closes through Finish and only then calls it, so the callback may
 * start a new request at once.
 */
#include "browser/desktop_picker.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/log.h"

namespace vantorra::browser {

namespace fs = std::filesystem;

void DesktopPicker::PickFile(const std::vector<std::string>& fileTypes,
                             std::function<void(std::optional<std::string>)> done) {
    if (IsBusy()) return;
    mode_ = Mode::Pick;
    types_ = fileTypes;
    pickDone_ = std::move(done);
    Open(HomeFolder());
}

void DesktopPicker::ExportFile(const std::string& path, std::function<void(bool)> done) {
    if (IsBusy()) return;
    mode_ = Mode::Export;
    exportSource_ = path;
    exportDone_ = std::move(done);
    lastError_.clear();
    Open(HomeFolder());
}

void DesktopPicker::Open(const std::string& folder) {
    std::error_code ec;
    // Resolves ".." and links, even when the last parts of the path do not exist. On an error the
    // folder is listed as given.
    fs::path absolute = fs::weakly_canonical(fs::path(folder), ec);
    listing_ = ListFolder(ec ? folder : absolute.string());
    // Only the allowed types (".json" unless told otherwise).
    std::vector<std::string> allowed = types_.empty() ? std::vector<std::string>{".json"} : types_;
    // Extensions are compared with their dot and by case, so "a.JSON" is dropped when only ".json"
    // is allowed.
    std::erase_if(listing_.files, [&](const std::string& name) {
        const std::string ext = fs::path(name).extension().string();
        return std::find(allowed.begin(), allowed.end(), ext) == allowed.end();
    });
    if (onChange) onChange();
}

void DesktopPicker::Up() {
    // The parent of "/" is "/" itself, so going up from the root just lists it again.
    const fs::path parent = fs::path(listing_.folder).parent_path();
    Open(parent.empty() ? listing_.folder : parent.string());
}

void DesktopPicker::Enter(const std::string& folderName) {
    Open((fs::path(listing_.folder) / folderName).string());
}

void DesktopPicker::ChooseFile(const std::string& fileName) {
    if (mode_ != Mode::Pick) return;
    auto done = std::move(pickDone_);
    // Built before Finish, whose onChange handler could change the listing.
    const std::string path = (fs::path(listing_.folder) / fileName).string();
    Finish();
    if (done) done(path);
}

void DesktopPicker::SaveHere() {
    if (mode_ != Mode::Export) return;
    const fs::path target = fs::path(listing_.folder) / fs::path(exportSource_).filename();
    std::error_code ec;
    fs::copy_file(exportSource_, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {  // stays open: the player can choose another folder
        lastError_ = target.string() + ": " + ec.message();
        engine::Log::Error("Export to " + lastError_);
        if (onChange) onChange();
        return;
    }
    auto done = std::move(exportDone_);
    Finish();
    if (done) done(true);
}

void DesktopPicker::Cancel() {
    const Mode was = mode_;
    auto pick = std::move(pickDone_);
    auto exported = std::move(exportDone_);
    Finish();
    if (was == Mode::Pick && pick) pick(std::nullopt);
    if (was == Mode::Export && exported) exported(false);
}

void DesktopPicker::Finish() {
    mode_ = Mode::Closed;
    pickDone_ = nullptr;
    exportDone_ = nullptr;
    if (onChange) onChange();
}

}  // namespace vantorra::browser
