// The desktop file picker's panel on the carrier's canvas: the shown folder, a row per sub-folder
// and level file, Up, Cancel and (when exporting) Save here. It is the installed file picker.
#include <memory>
#include <string>

#include "browser/desktop_picker.h"
#include "browser/file_picker.h"
#include "content/menu_scene.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "menu_scene.h"
#include "shell/canvas_preserver.h"
#include "ui_parts.h"

namespace vantorra::content::menu {

namespace {

using namespace ui_parts;
using browser::DesktopPicker;

// Size of the visible list window. Rows are 40 units narrower, which matches the 20 units of
// padding on either side of the column, so a row is 920 wide.
constexpr Vector2 kAreaSize{960.0f, 1160.0f};
// Vertical pitch of a row, not its height: a row is kRow - 10 = 100 tall and the column adds 10 of
// spacing. Refresh sizes the scrolled content from this pitch, so the spacing and this value must
// change together.
constexpr float kRow = 110.0f;

// The panel objects that Refresh rewrites on each change. The picker's onChange callback shares
// ownership of this struct, so it outlives the build function that fills it.
struct PickerView {
    engine::Ref<GameObject> panel;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> folder;
    engine::Ref<engine::Text> error;
    engine::Ref<GameObject> rows;
    engine::Ref<GameObject> saveHere;
};

// Makes one pressable row and leaves its action to the caller, who adds the listener or disables
// the button. The colour tells folders from level files.
GameObject* Row(const std::string& name, GameObject* parent, const std::string& caption, bool isFolder) {
    GameObject* row = Box("PickerRow_" + name, parent, {0.5f, 1.0f}, {kAreaSize.x - 40.0f, kRow - 10.0f});
    engine::Image* face = Picture(row, "button", isFolder ? kButtonColor : Color{0.1f, 0.25f, 0.35f, 1.0f});
    face->type = engine::Image::Type::Sliced;
    auto* button = row->AddComponent<engine::Button>();
    button->targetGraphic = face;
    // The caption hangs on the row's left edge. With a centred pivot, its 860 width and the shift
    // of 430 + 30 = 460 make it span 30 to 890 of the 920 wide row.
    engine::Text* label =
        Label(row->name + "Label", row, caption, 44.0f, kTextColor, {0.0f, 0.5f},
              {kAreaSize.x - 100.0f, kRow - 10.0f}, {(kAreaSize.x - 100.0f) * 0.5f + 30.0f, 0.0f});
    label->alignment = engine::TextAnchor::MiddleLeft;
    label->raycastTarget = false;
    return row;
}

// Redraws the panel from the picker's present state. Rows are rebuilt from scratch each time, so
// no row can keep the name or action of an earlier folder.
void Refresh(const std::shared_ptr<PickerView>& view, DesktopPicker& picker) {
    GameObject* panel = view->panel.get();
    GameObject* rows = view->rows.get();
    if (!panel || !rows) return;
    panel->SetActive(picker.IsBusy());
    // Counts down because detaching a row shortens the child list; counting up would skip every
    // second row.
    for (int i = rows->transform()->childCount() - 1; i >= 0; --i) {
        GameObject* old = rows->transform()->GetChild(i)->gameObject();
        old->SetActive(false);
        // Detaching takes the old row out of the child count at once, whenever Destroy takes
        // effect, so the height computed below counts new rows only.
        old->transform()->SetParent(nullptr);
        engine::Destroy(old);
    }
    // This check comes after the clearing, so a finished picker leaves the hidden panel without
    // stale rows.
    if (!picker.IsBusy()) return;
    const browser::FolderListing& listing = picker.listing();
    view->title->text = picker.mode() == DesktopPicker::Mode::Export ? "SAVE LEVEL FILE" : "OPEN LEVEL FILE";
    view->folder->text = listing.folder;
    // One line serves several messages, by priority: the picker's own last error, then a failure
    // to read the folder, then the note that nothing is here. Otherwise it is cleared.
    view->error->text = !picker.lastError().empty() ? picker.lastError()
                        : !listing.error.empty()    ? "Cannot read this folder: " + listing.error
                        : listing.folders.empty() && listing.files.empty() ? "No folders or level files here"
                                                                           : "";
    view->saveHere.get()->SetActive(picker.mode() == DesktopPicker::Mode::Export);
    DesktopPicker* p = &picker;
    // Folders are added first and so stand above the files. The slash is only for display; Enter
    // gets the bare name, captured by value so that the callback does not depend on the listing
    // staying unchanged.
    for (const std::string& name : listing.folders)
        Row(name, rows, name + "/", true)->GetComponent<engine::Button>()->onClick.AddListener([p, name] {
            p->Enter(name);
        });
    for (const std::string& name : listing.files) {
        engine::Button* button = Row(name, rows, name, false)->GetComponent<engine::Button>();
        if (picker.mode() == DesktopPicker::Mode::Pick)
            button->onClick.AddListener([p, name] { p->ChooseFile(name); });
        else
            button->interactable = false;  // shown for orientation: saving goes into the folder
    }
    // The layout group does not size its own object, so the height is set here. Five rows give
    // 570: 500 of rows, 40 of gaps, 20 of padding and 10 to spare.
    Rect(rows)->sizeDelta = {kAreaSize.x, kRow * static_cast<float>(rows->transform()->childCount()) + 20.0f};
    // Returns to the top, so a new folder does not open at the scroll offset of the last one.
    Rect(rows)->anchoredPosition = {0.0f, 0.0f};
}

}  // namespace

// Builds the panel once, then ties it to a DesktopPicker in both directions: the buttons call the
// picker, and its onChange calls Refresh.
void BuildFilePickerPanel(CanvasPreserver& carrier) {
    GameObject* panel = Panel(menu_ui::kFilePickerPnl, carrier.canvas.get(), kOverPanelColor);
    auto view = std::make_shared<PickerView>();
    view->panel = panel;
    view->title =
        Label("FilePickerTitle", panel, "", 80.0f, kAccent, {0.5f, 0.5f}, {1000.0f, 120.0f}, {0.0f, 840.0f});
    view->folder =
        Label("FilePickerFolder", panel, "", 34.0f, kDim, {0.5f, 0.5f}, {980.0f, 60.0f}, {0.0f, 750.0f});
    view->folder->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    // A long path wraps and shrinks from 34 down to 18 to stay in its box.
    view->folder->resizeTextForBestFit = true;
    view->folder->resizeTextMinSize = 18.0f;
    GameObject* area = Box("FilePickerList", panel, {0.5f, 0.5f}, kAreaSize, {0.0f, 100.0f});
    Picture(area, "panel_outline", Color{1.0f, 1.0f, 1.0f, 0.12f})->type = engine::Image::Type::Sliced;
    area->AddComponent<engine::RectMask2D>();
    GameObject* rows = Box("FilePickerRows", area, {0.5f, 1.0f}, {kAreaSize.x, kAreaSize.y});
    // With anchor and pivot both at the top edge, a growing height extends downwards and position
    // zero means scrolled to the top.
    Rect(rows)->pivot = {0.5f, 1.0f};
    auto* column = rows->AddComponent<engine::VerticalLayoutGroup>();
    column->padding = {20.0f, 20.0f, 10.0f, 10.0f};
    column->spacing = 10.0f;
    column->childAlignment = engine::TextAnchor::UpperCenter;
    auto* scroll = area->AddComponent<engine::ScrollRect>();
    scroll->content = Rect(rows);
    scroll->horizontal = false;
    scroll->vertical = true;
    view->rows = rows;
    view->error = Label("FilePickerError", panel, "", 36.0f, Color{1.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f},
                        {980.0f, 60.0f}, {0.0f, -520.0f});

    auto picker = std::make_unique<DesktopPicker>();
    // The callbacks keep this plain pointer. Installing the picker moves its ownership but not the
    // object, so the address stays the same.
    DesktopPicker* p = picker.get();
    auto button = [&](const char* name, const char* icon, const char* caption, float x) {
        engine::Button* b = MakeIconButton(name, panel, {x, -680.0f}, icon, caption, {150.0f, 150.0f});
        return b;
    };
    button("FilePickerUpBtn", "icon_back", "UP", -300.0f)->onClick.AddListener([p] { p->Up(); });
    button("FilePickerCancelBtn", "icon_close", "CANCEL", 0.0f)->onClick.AddListener([p] { p->Cancel(); });
    engine::Button* save = button("FilePickerSaveBtn", "icon_download", "SAVE HERE", 300.0f);
    save->onClick.AddListener([p] { p->SaveHere(); });
    view->saveHere = save->gameObject();
    // The callback owns the view but only points at the picker that stores it; owning the picker
    // here would form a cycle.
    p->onChange = [view, p] { Refresh(view, *p); };
    // Hidden until Refresh finds the picker busy.
    panel->SetActive(false);
    // A platform with a picker of its own (a browser page) uses it; the in-game one serves the rest.
    if (std::unique_ptr<browser::FilePicker> platform = browser::PlatformFilePicker())
        browser::FilePicker::Install(std::move(platform));
    else
        browser::FilePicker::Install(std::move(picker));
}

}  // namespace vantorra::content::menu
