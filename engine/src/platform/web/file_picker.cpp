// The browser's file picker: an <input type="file"> chooser for picks and a download link for
// exports. A picked file is copied into the page's file system under /tmp/picked/ (memory only,
// never stored) and handed to the game by that path.

#include "engine/file_picker.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "engine/log.h"
#include "posted_calls.h"

namespace engine {
namespace {

struct Pending {
    std::map<int, std::function<void(std::string)>> picks;
    std::map<int, std::function<void(bool)>> exports;
    int next = 1;
};

Pending& Requests() {
    static Pending pending;
    return pending;
}

// Opens the chooser. Calls vantorra_file_picked(id, path) once: with the copied file's path, or
// with 0 when the player closed the chooser without a file (the "cancel" event, or the page got
// its focus back and no file came within a second, for browsers without that event).
// clang-format off
EM_JS(void, vantorra_open_file_chooser, (int id, const char* accept), {
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = UTF8ToString(accept);
    input.style.display = 'none';
    var settled = false;
    var finish = function(path) {
        if (settled) return;
        settled = true;
        removeEventListener('focus', onFocus);
        if (input.parentNode) input.parentNode.removeChild(input);
        if (path === null) {
            _vantorra_file_picked(id, 0);
        } else {
            var size = lengthBytesUTF8(path) + 1;
            var text = _malloc(size);
            stringToUTF8(path, text, size);
            _vantorra_file_picked(id, text);
            _free(text);
        }
    };
    var chosen = false;
    var onFocus = function() {
        setTimeout(
            function() {
                if (!chosen) finish(null);
            },
            1000);
    };
    input.addEventListener(
        'cancel', function() { finish(null); });
    input.addEventListener(
        'change', function() {
            var file = input.files && input.files[0];
            if (!file) {
                finish(null);
                return;
            }
            chosen = true;
            file.arrayBuffer().then(
                function(buffer) {
                    // The file's own name, made safe as one name of the page's file system.
                    var name = "";
                    for (var i = 0; i < file.name.length; i++) {
                        var code = file.name.charCodeAt(i);
                        name += code === 47 || code === 92 || code === 0 ? '_' : file.name.charAt(i);
                    }
                    if (name === "" || name === "." || name === "..") name = "picked";
                    var folder = '/tmp/picked/' + id;
                    FS.mkdirTree(folder);
                    var path = folder + '/' + name;
                    FS.writeFile(path, new Uint8Array(buffer));
                    finish(path);
                },
                function(error) {
                    console.error('Vantorra: the chosen file cannot be read: ' + error);
                    finish(null);
                });
        });
    addEventListener('focus', onFocus);
    document.body.appendChild(input);
    input.click();
});
// clang-format on

// Offers a file of the page's file system as a download; 1 when it was handed to the browser.
// clang-format off
EM_JS(int, vantorra_download_file, (const char* path, const char* name), {
    try {
        var bytes = FS.readFile(UTF8ToString(path));
        var url = URL.createObjectURL(new Blob([bytes], {
            type:
                'application/json'
        }));
        var link = document.createElement('a');
        link.href = url;
        link.download = UTF8ToString(name);
        link.style.display = 'none';
        document.body.appendChild(link);
        link.click();
        document.body.removeChild(link);
        setTimeout(
            function() { URL.revokeObjectURL(url); }, 60000);
        return 1;
    } catch (error) {
        console.error('Vantorra: the file cannot be offered for download: ' + error);
        return 0;
    }
});
// clang-format on

class BrowserFilePicker final : public FilePicker {
   public:
    // A page needs no storage permission to open the chooser or start a download.
    Async<bool> RequestPermission(bool) override { return Async<bool>::Resolved(true); }

    bool IsBusy() const override { return !Requests().picks.empty() || !Requests().exports.empty(); }

    std::string FileTypeForExtension(std::string_view extension) const override {
        return "." + std::string(extension);
    }

    void PickFile(const std::vector<std::string>& fileTypes, std::function<void(std::string)> done) override {
        std::string accept;
        for (const std::string& type : fileTypes) accept += (accept.empty() ? "" : ",") + type;
        const int id = Requests().next++;
        Requests().picks.emplace(id, std::move(done));
        vantorra_open_file_chooser(id, accept.c_str());
    }

    void ExportFile(const std::string& path, std::function<void(bool)> done) override {
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const bool offered = vantorra_download_file(path.c_str(), name.c_str()) != 0;
        const int id = Requests().next++;
        Requests().exports.emplace(id, std::move(done));
        // Delivered from the next frame, as every completion is.
        platform::web::PostToFrameLoop([id, offered] {
            auto node = Requests().exports.extract(id);
            if (node) node.mapped()(offered);
        });
    }
};

}  // namespace

std::unique_ptr<FilePicker> CreatePlatformFilePicker() { return std::make_unique<BrowserFilePicker>(); }

}  // namespace engine

// Called by the chooser's page code with the copied file's path, or with null when cancelled.
extern "C" EMSCRIPTEN_KEEPALIVE void vantorra_file_picked(int id, const char* path) {
    std::string picked = path ? path : "";
    engine::platform::web::PostToFrameLoop([id, picked = std::move(picked)] {
        auto node = engine::Requests().picks.extract(id);
        if (node) node.mapped()(picked);
    });
}
