#pragma once
// The device's file picker: import picks a file anywhere on the device and hands the game a path
// it can read; export offers one of the game's files to the player for saving or sharing.
//
// Completions run on the main thread inside the frame loop, exactly once per request, never
// during the call that made the request.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.h"

namespace engine {

class FilePicker {
   public:
    virtual ~FilePicker() = default;

    // Asks the device for storage access (read access alone, or read and write); completes with
    // whether it was granted.
    virtual Async<bool> RequestPermission(bool readOnly) = 0;

    // Whether a pick or an export is still open; a new request is refused while it is.
    virtual bool IsBusy() const = 0;

    // The picker's file type for a file name extension without the dot ("json").
    virtual std::string FileTypeForExtension(std::string_view extension) const = 0;

    // Opens the picker for one file of the given types (from FileTypeForExtension). `done` gets
    // the chosen file's readable path, or "" when the player cancels.
    virtual void PickFile(const std::vector<std::string>& fileTypes,
                          std::function<void(std::string)> done) = 0;

    // Offers the file at `path` (read whole, under its own file name) to the player. `done` gets
    // whether it was handed over.
    virtual void ExportFile(const std::string& path, std::function<void(bool)> done) = 0;
};

// The platform's picker: in the browser, the page's file chooser for picks (the chosen file is
// copied into a temporary folder the game can read) and a download for exports. The desktop has
// no system picker here and gets nullptr: its in-game file browser belongs to the level lists.
std::unique_ptr<FilePicker> CreatePlatformFilePicker();

}  // namespace engine
