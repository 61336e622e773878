#pragma once
// A paged horizontal selector: its children are the pages, shown through a scroll view whose
// horizontal scroll bar is `scrollbar`. While the pointer is held the pages follow the drag;
// released, the view eases onto the nearest page. The page in view grows to full size, the others
// shrink to 0.8.
//
// With n pages the page positions are k / (n - 1) on the scroll bar (k = 0 ... n - 1), and a page
// is "in view" while the scroll position lies within half a page step of it. One page sits at
// position 0 and is always in view.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class Scrollbar;
}  // namespace engine

namespace vantorra {

class swipeMenu : public engine::Component {
    ENGINE_COMPONENT(swipeMenu)
   public:
    engine::Ref<engine::GameObject> scrollbar;  // scene; carries the Scrollbar
    float scroll_pos = 0.0f;                    // the scroll position when the pointer was last held
    std::vector<float> pos;                     // the page positions
    int Lvl = 0;                                // the page in view
    // Optional, one per page (a tab's underline, a dot): the one of the page in view is shown.
    std::vector<engine::Ref<engine::GameObject>> markers;

    // Every frame (see the file comment): the easing snap and the page sizes.
    void Update() override;

    // Moves the view to page `index` (a tab under the pages); it eases there like a release.
    void GoToPage(int index);

   private:
    engine::Scrollbar* Bar() const;
};

}  // namespace vantorra
