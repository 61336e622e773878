// The frames of a run driven by an input script, and the recording of a run's touches.
#include <utility>

#include "engine/input.h"
#include "engine/input_script.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {

ScriptedFrames::ScriptedFrames(World& world) : world_(world) {}

ScriptedFrames::~ScriptedFrames() {
    // The World may be gone already; then so is its observer.
    if (recording_ && World::CurrentOrNull() == &world_)
        if (InputSystem* input = world_.FindSystem<InputSystem>()) input->SetDispatchObserver({});
}

void ScriptedFrames::Play(InputScript script) {
    script_ = std::move(script);
    nextEvent_ = 0;
    liftedHeld_ = false;
    playing_ = true;
}

void ScriptedFrames::StartRecording() {
    recording_ = true;
    world_.System<InputSystem>().SetDispatchObserver([this](const PointerEvent& e) { Observe(e); });
}

double ScriptedFrames::BeginFrame(double measuredDt) {
    const int64_t frame = next_++;
    const double dt = playing_ ? script_.FrameTime(frame) : measuredDt;
    if (recording_ && dt != InputScript::kFrameTime) recorded_.frameTimes[frame] = dt;
    if (playing_) {
        // The time World::Step will give the frame, computed the same way, so the frame's input
        // dispatch takes exactly these events.
        const double at = Time::unscaledTime + dt;
        InputSystem& input = world_.System<InputSystem>();
        if (!liftedHeld_) {
            // A script starts with no finger down, as in a fresh program: one still held from
            // before goes up, or the script's first press would not be a press.
            liftedHeld_ = true;
            if (input.control(InputSystem::Control::Touch0Press).pressed) input.Release(at);
            if (input.control(InputSystem::Control::MouseLeft).pressed) input.MouseRelease(at);
        }
        for (; nextEvent_ < script_.events.size() && script_.events[nextEvent_].frame <= frame;
             ++nextEvent_) {
            const InputScriptEvent& e = script_.events[nextEvent_];
            switch (e.kind) {
                case InputScriptEvent::Kind::Press:
                    input.Press(at, ScriptToScreen(e.x, e.y));
                    break;
                case InputScriptEvent::Kind::Move:
                    input.Move(at, ScriptToScreen(e.x, e.y));
                    break;
                case InputScriptEvent::Kind::Release:
                    input.Release(at);
                    break;
            }
        }
    }
    return dt;
}

void ScriptedFrames::Observe(const PointerEvent& event) {
    const bool mouse = event.source == PointerEvent::Source::Mouse;
    // The primary pointer only: the first finger, the left mouse button and the mouse's moves.
    if (mouse ? event.button != PointerEvent::Button::Primary : event.pointerId != 0) return;
    InputScriptEvent e;
    e.frame = next_ > 0 ? next_ - 1 : 0;
    switch (event.phase) {
        case PointerEvent::Phase::Down:
            if (pressed_) return;  // the other source's press while one is held
            pressed_ = true;
            pressedByMouse_ = mouse;
            e.kind = InputScriptEvent::Kind::Press;
            break;
        case PointerEvent::Phase::Move:
            if (!pressed_ || pressedByMouse_ != mouse) return;  // hovering, or the other source
            e.kind = InputScriptEvent::Kind::Move;
            break;
        case PointerEvent::Phase::Up:
            if (!pressed_ || pressedByMouse_ != mouse) return;
            pressed_ = false;
            // A release lifts the finger where it last was: one somewhere else moves there first.
            ScreenToScript(event.position, e.x, e.y);
            if (e.x != lastX_ || e.y != lastY_) {
                e.kind = InputScriptEvent::Kind::Move;
                recorded_.events.push_back(e);
            }
            recorded_.events.push_back({e.frame, InputScriptEvent::Kind::Release, 0.0, 0.0});
            return;
    }
    ScreenToScript(event.position, e.x, e.y);
    lastX_ = e.x;
    lastY_ = e.y;
    recorded_.events.push_back(e);
}

}  // namespace engine
