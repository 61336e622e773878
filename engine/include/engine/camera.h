#pragma once
// Cameras, the virtual camera rig and the post-processing volume.
//
// A Camera looks down the +z axis from its object's position; it is orthographic: it shows
// `orthographicSize` world units from the centre to the top edge, and as much horizontally as the
// aspect of its viewport allows. The object's rotation about z rotates the view. Cameras draw in
// ascending `depth`; one that clears with SolidColor paints its background first, one with
// ClearFlags::Nothing draws over what the cameras before it drew.
//
// The main camera is the enabled camera tagged "MainCamera", else the one named "Main Camera",
// else the first enabled camera. A VirtualCamera drives it in LateUpdate.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Transform;

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
   public:
    enum class ClearFlags { SolidColor, Nothing };

    float orthographicSize = 5.0f;
    Color backgroundColor{0.02f, 0.02f, 0.06f, 1.0f};
    ClearFlags clearFlags = ClearFlags::SolidColor;
    float depth = 0.0f;
    unsigned cullingMask = 0xFFFFFFFFu;  // bit n: draw objects of layer n
    // Viewport within the screen, normalised (x, y, width, height).
    float rectX = 0.0f, rectY = 0.0f, rectWidth = 1.0f, rectHeight = 1.0f;
    // Post-processing (the active PostProcessVolume) applies to what this camera draws.
    bool renderPostProcessing = true;

    static Camera* main();
    static std::vector<Camera*> allCameras();  // enabled cameras on active objects, by depth

    // The viewport in screen pixels (x, y, width, height).
    float pixelWidth() const;
    float pixelHeight() const;
    Vector2 pixelOrigin() const;
    float aspect() const;

    // Screen pixels (origin bottom-left) <-> world. The z of a screen point is the distance in
    // front of the camera; ScreenToWorldPoint returns a point at the camera's z + that distance.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // A ray from the screen point into the scene along the view axis (for picking).
    Ray ScreenPointToRay(Vector3 screen) const;

    // World -> clip space ([-1, 1]^2 over the viewport), for renderers.
    Matrix4x4 viewProjection() const;
    // The world rectangle the camera sees (rotation included), for culling.
    struct ViewBounds {
        Vector2 min, max;
    };
    ViewBounds viewBounds() const;

    // The half height the camera draws with: orthographicSize while it is above 0 and finite.
    // A size at or below 0 (or not a number) would turn every drawn position into NaN, so it is
    // refused with a log line and the last accepted size stays in use.
    float lensSize() const;

    void OnEnable() override;
    void OnDisable() override;

   private:
    mutable float acceptedSize_ = 5.0f;
    mutable float refusedSize_ = 1.0f;  // the last refused value, logged once
};

// A virtual camera: it frames a follow target with a dead zone and a soft zone, owns the lens
// size and a noise that shakes the view, and drives the main camera in LateUpdate. The virtual
// camera's own transform is the framed position (game code may move it when it follows nothing);
// the noise is added only to the main camera. With several enabled virtual cameras the one with
// the highest priority drives (the latest enabled among equals).
class VirtualCamera : public Component {
    ENGINE_COMPONENT(VirtualCamera)
   public:
    Ref<Transform> Follow;          // none: the transform stays where it is put
    float orthographicSize = 5.0f;  // the lens size given to the main camera
    int priority = 10;

    // Framing (like a framing transposer): fractions of the screen width / height around the
    // screen point (screenX, screenY). While the target stays inside the dead zone the camera does
    // not move; inside the soft zone it moves with damping toward the dead zone; it never lets the
    // target leave the soft zone. Soft widths below the dead widths count as the dead widths.
    float screenX = 0.5f, screenY = 0.5f;
    float deadZoneWidth = 0.0f, deadZoneHeight = 0.0f;
    float softZoneWidth = 0.8f, softZoneHeight = 0.8f;
    float xDamping = 1.0f, yDamping = 1.0f;  // seconds to close most of the gap; 0 = at once
    Vector3 followOffset{0, 0, 0};
    float cameraDistance = 10.0f;  // the main camera sits this far behind (z - distance)

    // Noise: a smooth shake. Amplitude 0 is still.
    float amplitudeGain = 0.0f;  // world units of position shake (and degrees / 2 of roll)
    float frequencyGain = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Moves the camera onto the target at once (no damping), e.g. after a teleport.
    void SnapToTarget();
    // The shake offset currently applied to the main camera.
    Vector3 noiseOffset() const { return noiseOffset_; }

   private:
    bool IsLive() const;
    void UpdateFraming(float dt, bool snap);
    Vector3 noiseOffset_;
    float noiseRoll_ = 0.0f;
    double noiseTime_ = 0.0;
    unsigned long long enableOrder_ = 0;
    bool initialised_ = false;
    float acceptedSize_ = 5.0f;  // the last lens size above 0, kept when a bad one is set
};

// Screen effects of the volume: bloom (a blur of the bright parts added back, tinted) and
// chromatic aberration (colour fringes toward the edges). The active volume is the enabled one
// with the highest priority on an active object; without one no effect applies.
class PostProcessVolume : public Component {
    ENGINE_COMPONENT(PostProcessVolume)
   public:
    struct Bloom {
        bool active = true;
        float intensity = 1.0f;  // 0 = none
        float threshold = 0.8f;  // brightness (0..1) where bloom starts
        float scatter = 0.7f;    // 0..1: how far the glow spreads
        Color tint = Color::white();
    };
    struct ChromaticAberration {
        bool active = true;
        float intensity = 0.0f;  // 0..1
    };

    float priority = 0.0f;
    Bloom bloom;
    ChromaticAberration chromaticAberration;

    static PostProcessVolume* Active();
};

// Settings of the render pipeline.
struct RenderSettings {
    // Fraction of the window size the world is rendered at (then scaled to the window); clamped
    // to 0.2..2 when used. The UI is always drawn at the window's size.
    static inline float renderScale = 1.0f;
    static float ClampedRenderScale();
};

}  // namespace engine
