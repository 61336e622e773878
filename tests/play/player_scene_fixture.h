#pragma once
// The player test scene, headless, stepped with frames of exactly one physics step (0.02 s), and
// driven by fingers injected at exact times.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/player_rig.h"
#include "content/player_test_scene.h"
#include "content/player_values.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/world.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/pref_keys.h"
#include "test_support/frame_test.h"

namespace play_test {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using vantorra::ControlMode;
using vantorra::InGameManager;
using vantorra::PlayerController;

inline constexpr double kFrame = test_support::kPhysicsStep;  // one physics step per frame

class PlayerScene : public test_support::FrameTest {
   protected:
    PlayerScene() {
        engine::Physics2D::ResetSettings();
        vantorra::keys::WriteFirstRunValues();
        vantorra::content::RegisterPlayerTestScene();
        Load();
    }
    ~PlayerScene() override { engine::Physics2D::ResetSettings(); }

    // (Re)builds the scene and runs its first frame (scene start).
    void Load() {
        world.LoadSceneNow(vantorra::content::kPlayerTestScene);
        Frames(1);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        pc = player->GetComponent<PlayerController>();
        gm = GameObject::Find("GameCanvas")->GetComponent<InGameManager>();
        lead = pc->mode1PlayerLead.get();
        director = pc->lookDirector.get();
    }

    // Puts the player, its lead and look director at `p` (as a respawn does).
    void PlaceRig(Vector3 p) {
        player->transform()->SetPosition(p);
        lead->transform()->SetPosition(p);
        director->transform()->SetPosition(p);
    }
    // Switches the control mode the way a switcher does.
    void SwitchTo(float mode) {
        pc->controlMode = mode;
        pc->WhatToSetActive();
    }

    Vector3 Pos() const { return player->transform()->position(); }
    engine::Camera* Cam() const { return engine::Camera::main(); }
    Vector2 ScreenOf(Vector3 w) const {
        Vector3 s = Cam()->WorldToScreenPoint(w);
        return {s.x, s.y};
    }
    Vector3 WorldOf(Vector2 screen) const {
        return Cam()->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0.0f));
    }

    // A finger goes down in the next frame / is released in the frame after `frames` frames.
    engine::InputSystem& Input() { return engine::InputSystem::Current(); }
    void Press(Vector2 screen) { Input().Press(Now() + 0.001, screen); }
    void MoveFinger(Vector2 screen) { Input().Move(Now() + 0.001, screen); }
    void Release() { Input().Release(Now() + 0.001); }
    // A short tap at the centre of the screen: down in the next frame, up in the one after.
    void Tap() {
        Input().Press(Now() + 0.001, {270, 480});
        Input().Release(Now() + kFrame + 0.001);
        Frames(2);
    }

    // The player's tilt in radians (rotation about the view axis, in -pi..pi).
    float Tilt() const {
        float deg = std::fmod(player->transform()->eulerZ(), 360.0f);
        if (deg > 180.0f) deg -= 360.0f;
        if (deg < -180.0f) deg += 360.0f;
        return deg * engine::kDeg2Rad;
    }

    GameObject* player = nullptr;
    PlayerController* pc = nullptr;
    InGameManager* gm = nullptr;
    GameObject* lead = nullptr;
    GameObject* director = nullptr;
};

}  // namespace play_test
