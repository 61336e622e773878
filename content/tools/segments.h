#pragma once
// Stretches of course the built-in levels share, each laid down with its route: gates to steer
// through in mode 1, gates to sling into in mode 5, killers on the lines of mode 6, and the rows of
// the two layer groups that the environment switch swaps in mode 1.

#include <vector>

#include "builtin_levels.h"

namespace vantorra::content::levels {

// A killer row across a corridor, open at the cells gap0..gap1.
struct Gate {
    int row;
    int gap0, gap1;
    float Centre() const { return static_cast<float>(gap0 + gap1 + 1) / 2.0f; }
};

// A killer row from wall face to wall face (inner faces at ±inner) but for its gap.
void GateRow(Course& c, int inner, const Gate& gate, int group = 1);

// Mode 1: the gates, and the route steering through the middle of each.
void SteerGates(Course& c, int inner, const std::vector<Gate>& gates, int group = 1);

// Mode 5: the gates, and a sling into the middle of each just below it (the slings alternate
// sides, so the gaps must too).
void SlingGates(Course& c, int inner, const std::vector<Gate>& gates);

// Mode 6 on two lines in the columns `left` and `right` over the rows y0..y1: killers on the
// lines (row, on the right line or the left), and the route hopping to the other line before each
// killer on its own. The player starts on either line.
struct LineKiller {
    int row;
    bool right;
    int height = 2;
};
void LineRun(Course& c, int left, int right, int y0, int y1, const std::vector<LineKiller>& killers,
             float until);
// The near edges of a line in column x.
float LineLeftEdge(int x);
float LineRightEdge(int x);

// Mode 1 with the environment switch: enablers at y0 and y1 (on, then off), and full-width bars
// across the corridor, each in a layer group; the route rises straight and taps the group of the
// next bar out of view before it (the walls stand in both groups over the stretch). The player
// ends the stretch with the first group shown.
struct GroupBar {
    int row;
    int group;
    int height = 1;
};
void SwapBars(Course& c, int inner, float y0, float y1, const std::vector<GroupBar>& bars);

}  // namespace vantorra::content::levels
