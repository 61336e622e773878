#pragma once
// The route through a built-in level and the input script that plays it.
//
// A level's generator lays the route down with the course: where the player goes in each control
// mode, and the taps and holds that take it there. The route is what the content tests check
// against the level's killers and walls; the script is that route as the game's input: one event
// a line,
//   FRAME press X Y      a finger goes down at X, Y (fractions of the screen, 0,0 the top left)
//   FRAME move X Y       the finger moves there
//   FRAME release        the finger is lifted
// with `#` comments, FRAME counting the frames since the scene started (each 1/60 s). Frame F is
// where the player's lead has risen F / 12 units.

#include <string>
#include <vector>

#include "levels/level_data.h"

namespace vantorra::content::levels {

// One point of the route. The route runs from the start to the finish line; `mode` is the control
// mode on the way from the previous point to this one.
struct RoutePoint {
    enum class Move {
        Path,      // the player travels from the previous point (rising at moveSpeed)
        Jump,      // an instant move: a sling release (mode 5) or a line hop (mode 6)
        Teleport,  // a portal: invisible and without colliders from the previous point to here
    };
    float x = 0.0f;
    float y = 0.0f;
    int mode = 1;
    Move move = Move::Path;
    int groups = 0;  // the layer groups shown: 0 both, 1 or 2 only that one (the environment switch)
};

// A tap, or the start or end of a hold, at the height where the player is then.
struct Action {
    enum class Kind { Tap, Press, Release };
    Kind kind = Kind::Tap;
    float y = 0.0f;
    int mode = 1;
};

struct Route {
    std::vector<RoutePoint> points;
    // The taps and holds besides the finger's steering in mode 1, which follows the points.
    std::vector<Action> actions;
};

// Lays a route down, mode by mode. Every move checks that the mode can make it; a route that no
// player could follow throws std::logic_error with the height where it goes wrong.
class RouteBuilder {
   public:
    RouteBuilder(float x, float y);

    float x() const { return points_.back().x; }
    float y() const { return points_.back().y; }
    int mode() const { return mode_; }

    // ---- any mode
    // Straight up to y (mode 1, 4 is simulated by Gravity, 5 and 6 rise straight; modes 2 and 3
    // only along a wall, which the caller knows).
    RouteBuilder& Up(float y);
    // The mode a switcher gives when the player leaves it at the current height (the caller rises
    // there first), with the direction of its switchLeft.
    RouteBuilder& Switch(int mode, bool left);
    // A portal from the current point to its exit.
    RouteBuilder& Teleport(float x, float y);
    // A mirror the player has just met turns it around (modes 2 and 3): it rises along the
    // mirror for two physics steps, then goes back.
    RouteBuilder& Reflect();

    // ---- mode 1: the finger leads the player (slopes up to 4.5 units sideways per unit up)
    RouteBuilder& To(float x, float y);
    // The environment switch: on at the current height; each Swap taps the other group into view.
    RouteBuilder& EnvOn();
    RouteBuilder& Swap();
    RouteBuilder& EnvOff();

    // ---- mode 2 (diagonal) and mode 3 (dash): to x in the current direction; a tap turns back
    RouteBuilder& Diagonal(float x);
    RouteBuilder& Dash(float x);
    RouteBuilder& Tap();

    // ---- mode 4: gravity toward the side of the last switch, walls at ±wallX (player centre)
    // Simulated to height yEnd, thrusting while holding from each hold's height for its seconds.
    struct Hold {
        float fromY, seconds;
    };
    RouteBuilder& Gravity(float yEnd, float wallX, std::vector<Hold> holds = {});
    RouteBuilder& Boosters();

    // ---- mode 5: a sling to x, released at the current height (the hold began below it)
    RouteBuilder& Sling(float x);
    // ---- mode 6: a hop to x (the near edge of the next line), by tap or by the switch itself
    RouteBuilder& Hop(float x);
    RouteBuilder& AutoHop(float x);

    Route Take();

   private:
    void Point(float x, float y, RoutePoint::Move move = RoutePoint::Move::Path);
    void Act(Action::Kind kind, float y);
    [[noreturn]] void Fail(const std::string& what) const;

    std::vector<RoutePoint> points_;
    std::vector<Action> actions_;
    int mode_ = 1;
    int groups_ = 0;
    bool env_ = false, nextShowsGroup2_ = true;
    bool movingLeft_ = false;   // modes 2 and 3
    bool gravityLeft_ = false;  // mode 4
    bool slingLeft_ = false;    // mode 5
    bool hopLeft_ = false;      // mode 6
    bool boosters_ = false;
    float vx_ = 0.0f;  // sideways speed (what mode 4 starts with)
};

// The view at every frame of a run along the route: the lens size (from the level's zoomers and
// camera freezers; a freezer returns the view to the default size) and the camera's x (framing
// the player as the level scenes do, or frozen by the freezers).
struct ViewTrack {
    std::vector<float> lens, cameraX;
};
ViewTrack ViewByFrame(const LevelData& level, const Route& route);

// The frame at which the player's lead is at height y.
int FrameAt(float y);

struct ScriptEvent {
    enum class Kind { Press, Move, Release };
    int frame = 0;
    Kind kind = Kind::Press;
    float x = 0.0f, y = 0.0f;  // fractions of the screen, 0,0 the top left
};

// The input that plays the route: taps and holds of its actions, and in mode 1 a finger that
// moves the lead along the route (pressed at the middle of the screen, moved by the route's
// sideways travel less the camera's, over the view's width at that frame).
std::vector<ScriptEvent> MakeScript(const Route& route, const ViewTrack& view);
// The script's text (engine/input_script.h reads it), the header as comment lines first.
std::string ScriptText(const std::vector<ScriptEvent>& events, const std::string& header);

}  // namespace vantorra::content::levels
