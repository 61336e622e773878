// The route builder, the view's lens through a level and the input script of a route.
#include "route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "level_kit.h"

namespace vantorra::content::levels {

namespace {

constexpr float kEps = 1e-4f;
constexpr float kMaxSlope = 4.5f;  // mode 1: sideways units per unit up the chase keeps up with
constexpr int kTapFrames = 2;      // a tap holds the finger down this long
constexpr int kSteerDelayFrames = 6;
// The height climbed in two physics steps.
constexpr float kReflectLag = 2.0f * kMoveSpeed * kPhysicsStep;
// How much earlier than its height an action is made, for the steps between a press and the
// motion it starts (a tap in mode 2 turns the player about two physics steps later).
float LeadOf(int mode) {
    switch (mode) {
        case 2:
            return 0.15f;
        case 3:
            return 0.2f;
        default:
            return 0.05f;
    }
}

std::string Height(float y) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(y));
    return text;
}

}  // namespace

// ---------------------------------------------------------------- the route

RouteBuilder::RouteBuilder(float x, float y) { points_.push_back({x, y, 1, RoutePoint::Move::Path, 0}); }

// Throws in every case, so the checks in the methods below act as preconditions: a course that
// breaks one stops the build, and the message gives the place reached and the mode.
void RouteBuilder::Fail(const std::string& what) const {
    throw std::logic_error("route at (" + Height(x()) + ", " + Height(y()) + ") in mode " +
                           std::to_string(mode_) + ": " + what);
}

// A point carries the mode and group in force when it is added, and they describe the segment that
// leads up to it. So Switch and Swap must come before the move they govern. Equal heights are
// allowed, since jumps need them.
void RouteBuilder::Point(float px, float py, RoutePoint::Move move) {
    if (py < y() - kEps) Fail("it cannot go down to " + Height(py));
    points_.push_back({px, py, mode_, move, groups_});
}

// Keeps the actions in order of height, which MakeScript relies on when it fits a tap's release in
// before the next action. It also makes overlapping holds fail.
void RouteBuilder::Act(Action::Kind kind, float at) {
    if (!actions_.empty() && at < actions_.back().y - kEps) Fail("an action below the one before");
    actions_.push_back({kind, at, mode_});
}

RouteBuilder& RouteBuilder::Up(float to) {
    if (mode_ == 4) Fail("mode 4 goes up by Gravity");
    if (mode_ == 2 || mode_ == 3) vx_ = 0.0f;  // along a wall
    Point(x(), to);
    return *this;
}

// Sideways speed outlives a switch only from mode 2 or 3 into 2, 3 or 4, or from mode 4 to itself.
// Gravity then starts from that speed instead of from rest.
RouteBuilder& RouteBuilder::Switch(int mode, bool left) {
    if (mode < 1 || mode > 6) Fail("no mode " + std::to_string(mode));
    if (env_) Fail("a switch while the environment switch is on");
    // A switch made in mode 4 turns gravity over and ignores `left`; from another mode, `left`
    // sets its side.
    gravityLeft_ = mode_ == 4 ? !gravityLeft_ : left;
    movingLeft_ = slingLeft_ = hopLeft_ = left;
    if (mode_ == 4 && mode != 4) vx_ = 0.0f;
    mode_ = mode;
    if (mode == 1 || mode == 5 || mode == 6) vx_ = 0.0f;
    return *this;
}

RouteBuilder& RouteBuilder::Teleport(float tx, float ty) {
    Point(tx, ty, RoutePoint::Move::Teleport);
    boosters_ = false;  // a portal takes the boosters away
    return *this;
}

RouteBuilder& RouteBuilder::Reflect() {
    if (mode_ != 2 && mode_ != 3) Fail("only modes 2 and 3 turn at a mirror");
    // The mirror stops the player; the turn comes a couple of physics steps later.
    Up(y() + kReflectLag);
    // No action is recorded, because the mirror makes the turn and not the finger. The next
    // Diagonal or Dash has to go the other way.
    movingLeft_ = !movingLeft_;
    return *this;
}

// Steers in a straight line while rising. The slope limit means that 9 units sideways need at
// least 2 units of height. With the environment switch on a press swaps groups, so only a vertical
// move passes.
RouteBuilder& RouteBuilder::To(float tx, float ty) {
    if (mode_ != 1) Fail("To is mode 1");
    if (std::fabs(tx - x()) > kEps && env_) Fail("no steering while the environment switch is on");
    if (std::fabs(tx - x()) > kMaxSlope * (ty - y()) + kEps) Fail("too steep for the chase to " + Height(tx));
    Point(tx, ty);
    return *this;
}

RouteBuilder& RouteBuilder::EnvOn() {
    if (mode_ != 1) Fail("the environment switch is for mode 1");
    env_ = true;
    nextShowsGroup2_ = true;
    return *this;
}

// Records a tap at the present height but adds no point; the next point carries the new group.
// After EnvOn the swaps show group 2, then 1, then 2 and so on.
RouteBuilder& RouteBuilder::Swap() {
    if (!env_) Fail("a swap without the environment switch");
    Act(Action::Kind::Tap, y());
    groups_ = nextShowsGroup2_ ? 2 : 1;
    nextShowsGroup2_ = !nextShowsGroup2_;
    return *this;
}

RouteBuilder& RouteBuilder::EnvOff() {
    env_ = false;
    return *this;
}

// Sideways and upward speed are equal here, so the height gained is the distance crossed: from x =
// 2 at y = 10 to x = 5 ends at y = 13. The direction must match the one left by the last Switch,
// Tap or Reflect.
RouteBuilder& RouteBuilder::Diagonal(float tx) {
    if (mode_ != 2) Fail("Diagonal is mode 2");
    if ((tx < x()) != movingLeft_ && std::fabs(tx - x()) > kEps) Fail("the zigzag goes the other way");
    vx_ = movingLeft_ ? -kMoveSpeed : kMoveSpeed;
    Point(tx, y() + std::fabs(tx - x()));
    return *this;
}

// Works like Diagonal, but the climb shrinks by the ratio of the speeds: were the dash three times
// as fast as the rise, 6 units across would cost 2 units of height.
RouteBuilder& RouteBuilder::Dash(float tx) {
    if (mode_ != 3) Fail("Dash is mode 3");
    if ((tx < x()) != movingLeft_ && std::fabs(tx - x()) > kEps) Fail("the dash goes the other way");
    vx_ = movingLeft_ ? -kDashSpeed : kDashSpeed;
    Point(tx, y() + std::fabs(tx - x()) * kMoveSpeed / kDashSpeed);
    return *this;
}

RouteBuilder& RouteBuilder::Tap() {
    if (mode_ != 2 && mode_ != 3) Fail("Tap turns modes 2 and 3 around");
    Act(Action::Kind::Tap, y());
    movingLeft_ = !movingLeft_;
    return *this;
}

// A toggle like the object in the level: a second call turns the boosters off again.
RouteBuilder& RouteBuilder::Boosters() {
    boosters_ = !boosters_;
    return *this;
}

// Records a press and a release for each hold, then simulates the flight up to yEnd in physics
// steps and adds points along it. The holds must be in order of height and must not overlap, or
// Act fails. The speed left at the end stays in vx_, so a following flip of gravity carries on
// from it.
RouteBuilder& RouteBuilder::Gravity(float yEnd, float wallX, std::vector<Hold> holds) {
    if (mode_ != 4) Fail("Gravity is mode 4");
    const float toward = gravityLeft_ ? -1.0f : 1.0f;
    for (const Hold& h : holds) {
        // The thrust starts only at a wall or with boosters: where is the player at that height?
        float px = x(), pv = vx_;
        for (float py = y(); py < h.fromY - kEps; py += kMoveSpeed * kPhysicsStep) {
            pv += toward * kMode4Gravity * kPhysicsStep;
            px += pv * kPhysicsStep;
            if (std::fabs(px) > wallX) px = std::clamp(px, -wallX, wallX), pv = 0.0f;
        }
        if (!boosters_ && std::fabs(px) < wallX - 0.08f)
            Fail("a hold away from the walls at " + Height(h.fromY));
        Act(Action::Kind::Press, h.fromY);
        // The rise is steady, so time turns into height: at 5 units a second, a hold of 0.4 s is
        // released 2 units above its press.
        Act(Action::Kind::Release, h.fromY + h.seconds * kMoveSpeed);
    }
    float px = x(), py = y();
    int step = 0;
    while (py < yEnd - kEps) {
        bool holding = false;
        for (const Hold& h : holds)
            holding = holding || (py >= h.fromY - kEps && py < h.fromY + h.seconds * kMoveSpeed - kEps);
        // The thrust points against gravity, so a hold pushes the player off the wall only by as
        // much as the thrust exceeds gravity.
        const float a = toward * kMode4Gravity - (holding ? toward * kMode4Thrust : 0.0f);
        vx_ += a * kPhysicsStep;
        px += vx_ * kPhysicsStep;
        // A wall stops the player dead; without clearing the speed, it would build up while the
        // player rests there and spoil the next hop.
        if (px < -wallX || px > wallX) {
            px = std::clamp(px, -wallX, wallX);
            vx_ = 0.0f;
        }
        py = std::min(py + kMoveSpeed * kPhysicsStep, yEnd);
        // Every fifth step is enough to draw the curve, and the last step is added whatever its
        // number so that the route ends exactly at yEnd.
        if (++step % 5 == 0 || py >= yEnd - kEps) Point(px, py);
    }
    return *this;
}

// The jump happens at the present height, so the hold that charges it is placed backwards from
// there. Its length is a whole number of steps: with a step of 0.5, a target 3 units away gives 5
// steps of holding and a landing 6 steps away. A distance that is no multiple lands on the nearest
// one.
RouteBuilder& RouteBuilder::Sling(float tx) {
    if (mode_ != 5) Fail("Sling is mode 5");
    if ((tx < x()) != slingLeft_) Fail("the sling goes the other way");
    const int steps = static_cast<int>(std::lround(std::fabs(tx - x()) / kSlingStep)) - 1;
    if (steps < 0) Fail("a sling shorter than one step");
    const float press = y() - static_cast<float>(steps) * kMoveSpeed * kPhysicsStep;
    // The hold has to fit inside the segment just climbed, so an Up of enough height must come
    // before the sling.
    if (points_.size() > 1 && press < points_[points_.size() - 2].y - kEps) Fail("no room to hold the sling");
    if (!actions_.empty() && press < actions_.back().y + 0.2f) Fail("the sling's hold starts too early");
    Act(Action::Kind::Press, press);
    Act(Action::Kind::Release, y());
    const float length = static_cast<float>(steps + 1) * kSlingStep;
    Point(x() + (slingLeft_ ? -length : length), y(), RoutePoint::Move::Jump);
    slingLeft_ = !slingLeft_;
    return *this;
}

RouteBuilder& RouteBuilder::Hop(float tx) {
    if (mode_ != 6) Fail("Hop is mode 6");
    Act(Action::Kind::Tap, y());
    return AutoHop(tx);
}

// A hop that no tap starts, so no action is recorded. Sides alternate from the one given to
// Switch, and Hop shares this path after recording its tap.
RouteBuilder& RouteBuilder::AutoHop(float tx) {
    if (mode_ != 6) Fail("Hop is mode 6");
    if ((tx < x()) != hopLeft_) Fail("the hop goes the other way");
    Point(tx, y(), RoutePoint::Move::Jump);
    hopLeft_ = !hopLeft_;
    return *this;
}

// Moves the points and actions out, so this must be the last call on the builder.
Route RouteBuilder::Take() {
    if (env_) Fail("the environment switch is still on at the end");
    return {std::move(points_), std::move(actions_)};
}

// ---------------------------------------------------------------- the lens

int FrameAt(float y) { return static_cast<int>(std::lround(y * 60.0f / kMoveSpeed)); }

namespace {

// Where the route has the player at height y, and in which mode, walking up the route.
class RouteWalk {
   public:
    explicit RouteWalk(const std::vector<RoutePoint>& points) : p_(points) {}
    // The index only moves forward, so calls must come with heights that do not fall.
    void At(float y, float& x, int& mode) {
        while (next_ + 1 < p_.size() && p_[next_].y < y) ++next_;
        // Jumps and teleports put the player at their end at once.
        while (next_ + 1 < p_.size() && p_[next_ + 1].move != RoutePoint::Move::Path &&
               p_[next_ + 1].y <= y + kEps)
            ++next_;
        const RoutePoint& b = p_[next_];
        mode = b.mode;
        // These cases have no slope to follow: the first point, the end of a jump, a segment
        // without height, which would divide by zero, and heights past the end, where the last x
        // is kept.
        if (next_ == 0 || b.move != RoutePoint::Move::Path || b.y - p_[next_ - 1].y < kEps || y >= b.y) {
            x = b.x;
            return;
        }
        const RoutePoint& a = p_[next_ - 1];
        x = a.x + (b.x - a.x) * std::clamp((y - a.y) / (b.y - a.y), 0.0f, 1.0f);
    }

   private:
    const std::vector<RoutePoint>& p_;
    size_t next_ = 0;
};

// The virtual camera's framing step along one axis (engine/camera.h).
float Frame(float error, float dead, float soft, float extent, float damping, float dt) {
    // The error and both zones are shares of the view's extent, and the zones are full widths,
    // hence the halves. With dead 0.8 and soft 0.9, an error of 0.5 is brought to 0.45 in one
    // call: damping covers a little of the 0.1 beyond the dead zone, and the soft limit forces the
    // rest.
    dead = std::max(dead, 0.0f) * 0.5f;
    soft = std::max(soft * 0.5f, dead);
    float move = 0.0f;
    if (std::fabs(error) > dead) {
        const float over = error - (error > 0 ? dead : -dead);
        // exp(-4.60517) is 0.01, so after `damping` seconds 1 % of the excess remains, whatever
        // the frame rate.
        move = over * (1.0f - std::exp(-4.60517f * dt / damping));
        const float left = error - move;
        if (std::fabs(left) > soft) move += left - (left > 0 ? soft : -soft);
    }
    return move * extent;
}

}  // namespace

// Replays the zoom and freezer objects against the route at 60 frames a second and returns the
// view's half height and camera x for each frame. MakeScript needs both to turn positions in the
// level into positions on the screen.
ViewTrack ViewByFrame(const LevelData& level, const Route& route) {
    struct Trigger {
        float y;
        int kind;  // 0 zoom, 1 and 2 the freezers
        bool back;
        float size, rate, x, objectY;
    };
    std::vector<Trigger> triggers;
    for (size_t k = 0; k < level.obj.size(); ++k) {
        const std::string& name = level.obj[k];
        const float at = level.objPos_y[k] + kTriggerDelay;
        if (name == "ZoomObject(Clone)")
            triggers.push_back({at, 0, level.objZoomBackToDefault[k], level.objZoomMagnitude[k],
                                level.objZoomLerpTime[k], 0, 0});
        // The character at index 10 is the digit after "CamFreezer".
        if (name == "CamFreezer1(Clone)" || name == "CamFreezer2(Clone)")
            triggers.push_back(
                {at, name[10] == '1' ? 1 : 2, true, 0, 0, level.objPos_x[k], level.objPos_y[k]});
    }
    // Stable, so objects at the same height act in the order the level lists them.
    std::stable_sort(triggers.begin(), triggers.end(),
                     [](const Trigger& a, const Trigger& b) { return a.y < b.y; });
    // The level scenes' framing: dead and soft zones of the width, damping 0.4 s, rate 0.3 back to
    // the default size, the player at 35 % of the height.
    constexpr float kDefaultRate = 0.3f, kDamping = 0.4f, kAbove = 0.3f;
    constexpr float kDt = 1.0f / 60.0f;
    ViewTrack view;
    float size = kViewHalfHeight, target = size, rate = 0.0f, progress = 0.0f;
    bool back = false, change = false;
    bool frozen1 = false, frozen2 = false;
    float freezeX = 0.0f, freezeY = 0.0f;
    float camera = 0.0f;
    size_t next = 0;
    RouteWalk walk(route.points);
    // Runs 120 frames, or two seconds, past the route's end.
    const int frames = FrameAt(route.points.back().y) + 120;
    for (int frame = 0; frame <= frames; ++frame) {
        const float y = static_cast<float>(frame + 1) * kMoveSpeed * kDt;
        float x = 0.0f;
        int mode = 1;
        walk.At(y, x, mode);
        for (; next < triggers.size() && triggers[next].y <= y; ++next) {
            const Trigger& t = triggers[next];
            if (t.kind == 0) {
                back = t.back;
                change = !back;
                target = t.size;
                rate = t.rate;
            } else {
                // A freezer toggles its own kind, switches the other off and returns the zoom.
                bool& own = t.kind == 1 ? frozen1 : frozen2;
                (t.kind == 1 ? frozen2 : frozen1) = false;
                if (!own) freezeX = t.x, freezeY = t.objectY + (t.kind == 2 ? 10.0f : 0.0f);
                own = !own;
                back = true;
                change = false;
            }
            progress = 0.0f;
        }
        // Closes a fixed share of the gap each frame, with `progress` tracking how much is done.
        // At the default rate the share is 0.3 * 10 / 60 = 0.05, so the ease ends after about 180
        // frames, or 3 seconds.
        auto ease = [&](float toward, float r, bool& flag) {
            const float f = std::clamp(r * 10.0f * kDt, 0.0f, 1.0f);
            size += (toward - size) * f;
            progress += (1.0f - progress) * f;
            if (progress > 0.9999f) flag = false, progress = 0.0f;
        };
        if (back) ease(kViewHalfHeight, kDefaultRate, back);
        if (change) ease(target, rate, change);
        const float width = 2.0f * size * kScreenAspect;
        // Glides so that the camera reaches freezeX just as the view's centre reaches freezeY.
        // Taking dt / timeLeft of what remains gives an even speed: with 4 units and 4 frames left
        // it moves 1 unit, then a third of 3, and so on. Once a frame or less is left it snaps,
        // which also avoids dividing by zero.
        if (frozen2) {
            const float timeLeft = (freezeY - (y + kAbove * size)) / kMoveSpeed;
            camera -= (camera - freezeX) * (timeLeft > kDt ? kDt / timeLeft : 1.0f);
        } else if (frame == 0) {
            camera = x;
        } else {
            const float followed = frozen1 ? freezeX : x;
            // In mode 1 the player can roam 40 % of the width to either side before the camera
            // follows; in other modes it follows almost at once.
            const float dead = frozen1 ? 0.0f : mode == 1 ? 0.8f : 0.1f;
            const float soft = frozen1 ? 0.5f : mode == 1 ? 0.9f : 0.6f;
            camera += Frame((followed - camera) / width, dead, soft, width, kDamping, kDt);
        }
        view.lens.push_back(size);
        view.cameraX.push_back(camera);
    }
    return view;
}

// ---------------------------------------------------------------- the script

std::vector<ScriptEvent> MakeScript(const Route& route, const ViewTrack& view) {
    using K = ScriptEvent::Kind;
    constexpr float kPressX = 0.5f, kPressY = 0.75f;
    std::vector<ScriptEvent> events;
    // The finger's input at frame f meets the camera as the frame before left it.
    auto before = [&](int frame) {
        return static_cast<size_t>(std::clamp(frame - 1, 0, static_cast<int>(view.lens.size()) - 1));
    };
    auto width = [&](int frame) { return 2.0f * view.lens[before(frame)] * kScreenAspect; };
    auto camera = [&](int frame) { return view.cameraX[before(frame)]; };
    // Taps and holds.
    const auto& actions = route.actions;
    for (size_t i = 0; i < actions.size(); ++i) {
        const Action& a = actions[i];
        // At 5 units a second, the lead of 0.2 in mode 3 is 2.4 frames.
        const int frame = FrameAt(a.y - LeadOf(a.mode));
        if (a.kind == Action::Kind::Release) {
            events.push_back({frame, K::Release});
            continue;
        }
        events.push_back({frame, K::Press, kPressX, kPressY});
        if (a.kind == Action::Kind::Tap) {
            int release = frame + kTapFrames;
            if (i + 1 < actions.size())
                release = std::min(release, FrameAt(actions[i + 1].y - LeadOf(actions[i + 1].mode)) - 1);
            // The release gives way to the next action but stays at least one frame after its own
            // press. With a press at frame 100 and the next action at 102, it moves from 102 to
            // 101.
            events.push_back({std::max(release, frame + 1), K::Release});
        }
    }
    // Mode 1: a hold for every stretch of steering, the finger moved along it frame by frame.
    const auto& p = route.points;
    size_t i = 1;
    while (i < p.size()) {
        auto moving = [&](size_t k) {
            return p[k].mode == 1 && p[k].move == RoutePoint::Move::Path &&
                   std::fabs(p[k].x - p[k - 1].x) > kEps;
        };
        if (!moving(i)) {
            ++i;
            continue;
        }
        // The stretch: moving segments joined by short straight ones.
        size_t last = i;
        // Straight pieces up to 2 units above the last moving point are bridged, so the finger
        // stays down through them. `last` moves on only at a moving segment, which leaves a
        // straight tail out of the hold.
        for (size_t k = i + 1; k < p.size(); ++k) {
            if (p[k].mode != 1 || p[k].move != RoutePoint::Move::Path) break;
            if (moving(k)) {
                last = k;
            } else if (p[k].y - p[last].y > 2.0f) {
                break;
            }
        }
        auto leadX = [&](float y) {
            for (size_t k = i; k <= last; ++k)
                if (y <= p[k].y + kEps)
                    return p[k].y - p[k - 1].y < kEps
                               ? p[k].x
                               : p[k - 1].x +
                                     (p[k].x - p[k - 1].x) * (y - p[k - 1].y) / (p[k].y - p[k - 1].y);
            return p[last].x;
        };
        // The finger goes down a few frames into the stretch: a stretch that begins at a switch
        // must not be pressed while the player is still in the mode before.
        const int first = FrameAt(p[i - 1].y) + kSteerDelayFrames, end = FrameAt(p[last].y);
        events.push_back({first, K::Press, kPressX, kPressY});
        // The lead keeps its offset from the finger's world point, which moves with the camera.
        float anchor = p[i - 1].x, previous = anchor, anchorCamera = camera(first);
        float screenX = kPressX;
        // Dragging moves the lead by the finger's world distance, and the camera's own motion
        // carries the finger along, so that part is taken off. With the route 4 units right of the
        // anchor, the camera moved by 1 and a width of 10, the finger goes to 0.5 + 3 / 10 = 0.8.
        auto screen = [&](int frame) {
            const float target = leadX(static_cast<float>(frame) * kMoveSpeed / 60.0f);
            return kPressX + (target - anchor - (camera(frame) - anchorCamera)) / width(frame);
        };
        for (int frame = first + 1; frame <= end + 1; ++frame) {
            float x = screen(frame);
            if (x < 0.04f || x > 0.96f) {
                // Out of reach: lift the finger and put it down in the middle again.
                events.push_back({frame, K::Release});
                events.push_back({frame + 1, K::Press, kPressX, kPressY});
                // The lead still stands where the frame before put it, so the new drag is measured
                // from there, and the move after the press makes up for the frame lost by lifting.
                anchor = previous;
                anchorCamera = camera(frame + 1);
                screenX = kPressX;
                ++frame;
                x = screen(frame);
            }
            if (std::fabs(x - screenX) > 1e-5f) {
                events.push_back({frame, K::Move, x, kPressY});
                screenX = x;
            }
            previous = leadX(static_cast<float>(frame) * kMoveSpeed / 60.0f);
        }
        events.push_back({end + 2, K::Release});
        i = last + 1;
    }
    // Taps and steering were added in separate passes, so they are merged by frame. Stability
    // matters: a release and the next press, or a press and its first move, can share a frame and
    // must keep the order in which they were added.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

// Each header line becomes a "# " line and each event a line starting with its frame. Fixed
// decimals make equal events give equal text; an empty header adds nothing.
std::string ScriptText(const std::vector<ScriptEvent>& events, const std::string& header) {
    std::string text;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) text += "# " + line + "\n";
    char buffer[64];
    for (const ScriptEvent& e : events) {
        switch (e.kind) {
            case ScriptEvent::Kind::Press:
                std::snprintf(buffer, sizeof buffer, "%d press %.5f %.5f\n", e.frame,
                              static_cast<double>(e.x), static_cast<double>(e.y));
                break;
            case ScriptEvent::Kind::Move:
                std::snprintf(buffer, sizeof buffer, "%d move %.5f %.5f\n", e.frame, static_cast<double>(e.x),
                              static_cast<double>(e.y));
                break;
            case ScriptEvent::Kind::Release:
                std::snprintf(buffer, sizeof buffer, "%d release\n", e.frame);
                break;
        }
        text += buffer;
    }
    return text;
}

}  // namespace vantorra::content::levels
