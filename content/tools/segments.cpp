// Shared stretches of the built-in levels, with their routes.
#include "segments.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/object_templates.h"

namespace vantorra::content::levels {

// Cells run from -inner to inner - 1. A gap touching a wall leaves no cells on that side, so that
// call is skipped. With inner 5 and gap -1..1, killers fill -5..-2 and 2..4.
void GateRow(Course& c, int inner, const Gate& gate, int group) {
    if (gate.gap0 > -inner) Killers(c.b, c.p, -inner, gate.gap0 - 1, gate.row, gate.row, group);
    if (gate.gap1 < inner - 1) Killers(c.b, c.p, gate.gap1 + 1, inner - 1, gate.row, gate.row, group);
}

void SteerGates(Course& c, int inner, const std::vector<Gate>& gates, int group) {
    for (const Gate& gate : gates) {
        GateRow(c, inner, gate, group);
        const float row = static_cast<float>(gate.row);
        // The straight rise keeps sideways travel out of the gap. Gates at rows 10 and 14 leave
        // only 12.1 to 12.9 for steering, about 3.6 units sideways at slope 4.5.
        c.r.To(gate.Centre(), row - 1.1f).Up(row + 2.1f);
    }
}

void SlingGates(Course& c, int inner, const std::vector<Gate>& gates) {
    for (const Gate& gate : gates) {
        GateRow(c, inner, gate);
        // The route stops 1.2 below the row, already at the gap's x; the caller's or next gate's
        // rise carries it through.
        c.r.Up(static_cast<float>(gate.row) - 1.2f).Sling(gate.Centre());
    }
}

float LineLeftEdge(int x) { return static_cast<float>(x) + 0.5f - kLineHalfWidth; }
float LineRightEdge(int x) { return static_cast<float>(x) + 0.5f + kLineHalfWidth; }

void LineRun(Course& c, int left, int right, int y0, int y1, const std::vector<LineKiller>& killers,
             float until) {
    Line(c.b, c.p, left, y0, y1);
    Line(c.b, c.p, right, y0, y1);
    // The player rides a line's inner edge, so x alone tells which line it is on.
    bool onRight = std::fabs(c.r.x() - LineLeftEdge(right)) < 1e-3f;
    if (!onRight && std::fabs(c.r.x() - LineRightEdge(left)) > 1e-3f)
        throw std::logic_error(c.level.name + ": the line run starts off its lines");
    // Killers must be listed by ascending row, because the route only rises.
    for (const LineKiller& k : killers) {
        Killers(c.b, c.p, k.right ? right : left, k.right ? right : left, k.row, k.row + k.height - 1);
        // A killer on the other line needs no hop.
        if (k.right != onRight) continue;
        c.r.Up(static_cast<float>(k.row) - 1.6f).Hop(onRight ? LineRightEdge(left) : LineLeftEdge(right));
        onRight = !onRight;
    }
    c.r.Up(until);
}

void SwapBars(Course& c, int inner, float y0, float y1, const std::vector<GroupBar>& bars) {
    c.b.Add(template_name::kControlEnvEnabler, 0.0f, y0);
    c.b.Add(template_name::kControlEnvEnabler, 0.0f, y1);
    // The enabler acts as the player's trigger circle (radius 0.6) reaches its band.
    constexpr float kReach = 0.85f;
    Walls(c.b, c.p, inner, static_cast<int>(std::floor(y0)) - 3, static_cast<int>(std::ceil(y1)) + 3, 2);
    c.r.Up(y0 - kReach).EnvOn();
    // From 0 the first tap shows group 2; later taps alternate.
    int shown = 0;  // both groups
    float clear = y0 - kReach;
    auto tapAt = [&](float y) {
        c.r.Up(y).Swap();
        shown = shown == 2 ? 1 : 2;
    };
    for (const GroupBar& bar : bars) {
        Killers(c.b, c.p, -inner, inner - 1, bar.row, bar.row + bar.height - 1, bar.group);
        const float row = static_cast<float>(bar.row);
        // The bar's own group must be hidden, so the other one is needed.
        const int need = 3 - bar.group;
        if (shown != need) {
            const float mid = (std::max(clear, c.r.y()) + row) / 2.0f;
            // Reaching group 1 from both takes two taps, 0.8 apart.
            if (shown == 0 && need == 1) {
                tapAt(mid - 0.4f);
                tapAt(mid + 0.4f);
            } else {
                tapAt(mid);
            }
        }
        c.r.Up(row + static_cast<float>(bar.height) + 0.6f);
        clear = c.r.y();
    }
    // After a final group 1 bar, group 2 is showing, so one more tap restores group 1.
    if (shown != 1) tapAt(c.r.y() + 0.9f);
    c.r.Up(y1 - kReach).EnvOff();
}

}  // namespace vantorra::content::levels
