#pragma once
// The desktop's file picker: an in-game browser of folders and level files. It starts in the
// user's home folder and shows only sub-folders and files of the allowed types; a folder that
// cannot be read shows its error and can be left. A pick ends with a chosen file or Cancel; an
// export ends with Save here (the file copied into the shown folder under its own name) or Cancel.
// The panel that shows it listens to `onChange`.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/file_picker.h"

namespace vantorra::browser {

class DesktopPicker final : public FilePicker {
   public:
    enum class Mode { Closed, Pick, Export };

    bool IsBusy() const override { return mode_ != Mode::Closed; }
    std::string FileTypeForExtension(const std::string& extension) const override { return "." + extension; }
    void PickFile(const std::vector<std::string>& fileTypes,
                  std::function<void(std::optional<std::string>)> done) override;
    void ExportFile(const std::string& path, std::function<void(bool)> done) override;

    Mode mode() const { return mode_; }
    const FolderListing& listing() const { return listing_; }
    // The file being exported.
    const std::string& exportSource() const { return exportSource_; }
    // The outcome of the last Save here ("" when it worked).
    const std::string& lastError() const { return lastError_; }

    void Open(const std::string& folder);
    void Up();
    void Enter(const std::string& folderName);
    void ChooseFile(const std::string& fileName);
    void SaveHere();
    void Cancel();

    std::function<void()> onChange;

   private:
    void Finish();
    Mode mode_ = Mode::Closed;
    std::vector<std::string> types_;
    FolderListing listing_;
    std::function<void(std::optional<std::string>)> pickDone_;
    std::function<void(bool)> exportDone_;
    std::string exportSource_;
    std::string lastError_;
};

}  // namespace vantorra::browser
