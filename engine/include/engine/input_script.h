#pragma once
// Input scripts: the touches of a run as plain text, so that a run can be played again from a file
// (a built-in level proving it can be finished, a replay, an upload checked by playing its maker's
// run, a bug reproduced). The format, in full, is in docs/file-formats.md; in short:
//
//   # comment (from '#' to the end of the line); blank lines are ignored
//   FRAME press X Y      a finger (or the mouse button) goes down at X, Y
//   FRAME move X Y       it moves to X, Y
//   FRAME release        it goes up where it last was
//   FRAME dt SECONDS     frame FRAME lasts SECONDS (without such a line every frame is 1/60 s)
//
// FRAME counts the frames of the run from 0; X and Y are fractions of the screen's width and
// height, (0, 0) top left and (1, 1) bottom right, so a script plays the same on any window size.
// Events of one frame happen in the order of their lines; frames never go back.
//
// ScriptedFrames feeds a script into the InputSystem, where its events take the path of real
// touches (the UI's pointer handlers, then the input actions with their Tap and SlowTap
// interactions), and records the touches the InputSystem dispatches in the same format.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class World;
struct PointerEvent;

struct InputScriptEvent {
    enum class Kind { Press, Move, Release };
    int64_t frame = 0;
    Kind kind = Kind::Move;
    // Fractions of the screen, (0, 0) top left; 0 for a release.
    double x = 0.0, y = 0.0;

    bool operator==(const InputScriptEvent&) const = default;
};

struct InputScript {
    // The time step of a frame without a `dt` line.
    static constexpr double kFrameTime = 1.0 / 60.0;

    std::vector<InputScriptEvent> events;  // frames in order; one frame's events in line order
    std::map<int64_t, double> frameTimes;  // the frames with a `dt` line, and their seconds

    // Seconds of frame `frame`.
    double FrameTime(int64_t frame) const;
    // The last frame with an event or a `dt` line; -1 for an empty script.
    int64_t LastFrame() const;
    bool operator==(const InputScript&) const = default;
};

// A script that cannot be read. `line()` is the number (from 1) of the offending line, 0 when the
// fault is not one line's (a file that cannot be opened).
class InputScriptError : public std::runtime_error {
   public:
    InputScriptError(const std::string& message, int line) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

   private:
    int line_;
};

// Parses a script's text (a leading UTF-8 byte-order mark and "\r\n" line ends are accepted).
// Throws InputScriptError "line N: ..." for the first line not in the format: an unknown event, a
// missing or extra value, a frame that is not a whole number from 0 or goes back, a position
// outside 0..1, a time step that is not a positive number, a second `dt` for the same frame.
InputScript ParseInputScript(std::string_view text);
// Reads and parses a file; the messages start with the path.
InputScript ReadInputScriptFile(const std::string& path);

// The script as text: a comment line, then per frame its `dt` line (when it has one) and its
// events. Numbers are written as the shortest text that reads back to the same double, so
// ParseInputScript(WriteInputScript(s)) == s for every script ParseInputScript can return.
std::string WriteInputScript(const InputScript& script);
// Writes the text to `path` through a temporary file beside it, so a failed write leaves what was
// there. Throws InputScriptError naming the path.
void WriteInputScriptFile(const std::string& path, const InputScript& script);

// Script fractions and screen pixels (engine::Screen: origin bottom left, y up).
Vector2 ScriptToScreen(double x, double y);
// Clamped to 0..1 (a mouse dragged out of the window reports positions beyond its edges). The
// fractions have the fewest decimal digits that give back exactly the same pixels.
void ScreenToScript(Vector2 screen, double& x, double& y);

// The frames of a run, driven by a script, recorded, or both. The owner calls BeginFrame before
// every World::Step and steps the frame by the time it returns. Frame 0 is the first frame begun
// after construction; frames count on across scene changes.
//
// Playing: the script's events of a frame are queued into the World's InputSystem at the time the
// frame will have, so the frame dispatches them at its start, in line order. A script starts with
// no finger down: a finger or left mouse button still held from before it goes up in its first
// frame. After its last frame the run goes on with no touches and frames of 1/60 s.
//
// Recording: the touches of the primary pointer (the first finger, or the left mouse button with
// the mouse's moves while it is held) as the InputSystem dispatches them, whatever their source,
// and the time step of every frame that is not 1/60 s. Other fingers and buttons are not kept.
class ScriptedFrames {
   public:
    // `world` is the running World; it may end before this object does.
    explicit ScriptedFrames(World& world);
    ~ScriptedFrames();
    ScriptedFrames(const ScriptedFrames&) = delete;
    ScriptedFrames& operator=(const ScriptedFrames&) = delete;

    void Play(InputScript script);
    void StartRecording();
    bool playing() const { return playing_; }
    bool recording() const { return recording_; }

    // Begins the next frame: returns its time step (the script's while playing, else `measuredDt`)
    // and queues the script's events of the frame.
    double BeginFrame(double measuredDt);
    // Frames begun so far.
    int64_t frames() const { return next_; }
    // What was recorded so far.
    const InputScript& recorded() const { return recorded_; }

   private:
    void Observe(const PointerEvent& event);

    World& world_;
    InputScript script_;
    size_t nextEvent_ = 0;
    bool liftedHeld_ = false;
    bool playing_ = false;
    bool recording_ = false;
    int64_t next_ = 0;
    InputScript recorded_;
    bool pressed_ = false;  // a recorded press awaits its release
    bool pressedByMouse_ = false;
    double lastX_ = 0.0, lastY_ = 0.0;  // where the recorded pointer last was
};

}  // namespace engine
