#pragma once
// The state a practice checkpoint saves: one component on each checkpoint marker, filled by the
// run controller when the marker is placed (InGameManager::SpawnCheckpoint) and read back when a
// practice death returns the player to the newest marker (InGameManager::respawnToCheckPoint).
// It is data; it does nothing by itself.

#include "engine/component.h"
#include "engine/math.h"

namespace vantorra {

class CheckpointController : public engine::Component {
    ENGINE_COMPONENT(CheckpointController)
   public:
    CheckpointController() = default;
    CheckpointController(const CheckpointController&) = default;
    ~CheckpointController() override;

    // ---- fields, in declaration order, with what each is saved from
    engine::Vector3 CameraPosition;  // the virtual camera's position
    // The second camera's rotation: our cameras turn about the view axis only, so the rotation is
    // its angle about that axis in degrees (local to the main camera, as the rotation effect sets).
    float cameraRotation = 0.0f;
    bool wasCameraRotating = false;               // changeRotation
    float cameraRotationT = 0.0f;                 // rotateT
    float cameraRotationGoal = 0.0f;              // rotateMagnitude
    float cameraRotationLerpTime = 0.0f;          // rotateLerpTime
    float cameraZoom = 0.0f;                      // the virtual camera's lens size
    bool wasCameraZooming = false;                // changeZoom
    float cameraZoomT = 0.0f;                     // zoomT
    float cameraZoomGoal = 0.0f;                  // zoomMagnitude
    float cameraZoomLerpTime = 0.0f;              // zoomLerpTime
    bool camFreeze1 = false, camFreeze2 = false;  // camFrozenType1, camFrozenType2
    engine::Vector3 thingForXPosition;            // the freeze target's position, or (0, 0, 0) with none
    engine::Vector3 playerPosition;
    float playerMode = 1.0f;  // the control mode
    // The direction flag of the saved mode: mode 2 movingLeft, 3 isMovingLeft, 4 gravityLeft,
    // 5 isSlingingLeft, 6 isLineHopingLeft; false in mode 1 (it has none).
    bool playerDirectionLeft = false;
    float playerVel_x = 0.0f, playerVey_y = 0.0f;  // the player's rigid body velocity
    float playerVelHori = 0.0f;                    // moveHoriSpeed
    bool Mode4Booster = false;                     // mode4Boosters
};

}  // namespace vantorra
