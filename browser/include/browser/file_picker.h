#pragma once
// The device's file picker as the level lists use it. The callbacks arrive on the main thread.
// FilePicker::Current() is the platform's picker; tests and the desktop shell install their own.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorra::browser {

class FilePicker {
   public:
    virtual ~FilePicker() = default;
    // Asks for storage access and does not wait for it (desktop: nothing to ask).
    virtual void RequestPermission(bool /*readOnly*/) {}
    // Whether a pick or an export is still open.
    virtual bool IsBusy() const = 0;
    // The picker's file type for an extension without its dot ("json").
    virtual std::string FileTypeForExtension(const std::string& extension) const = 0;
    // Opens the picker; calls `done` once with the chosen file's path, or with none on cancel.
    virtual void PickFile(const std::vector<std::string>& fileTypes,
                          std::function<void(std::optional<std::string>)> done) = 0;
    // Offers the file at `path` for saving elsewhere; calls `done` once with the outcome.
    virtual void ExportFile(const std::string& path, std::function<void(bool)> done) = 0;

    static FilePicker& Current();
    static void Install(std::unique_ptr<FilePicker> picker);  // nullptr: back to the default
};

// The platform's own picker (the page's file chooser and download in a browser) seen as the
// level lists' picker; nullptr when the platform has none (the desktop, where the in-game
// browser of folders serves).
std::unique_ptr<FilePicker> PlatformFilePicker();

// One folder as the desktop picker shows it: its sub-folders and its ".json" files, each sorted
// by name, hidden entries left out. `error` is set (and the lists are empty) when the folder
// cannot be read.
struct FolderListing {
    std::string folder;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::string error;
};
FolderListing ListFolder(const std::string& folder);

// The folder the desktop picker starts in: $HOME, or "/" when it is unset.
std::string HomeFolder();

}  // namespace vantorra::browser
