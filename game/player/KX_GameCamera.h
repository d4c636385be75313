// The per-player game camera: one per local player, owned by the player, driving the engine camera of the
// player's local index. Each drawn frame whatever drives the view (the player, or an emplacement it mans)
// calls Update: the current mode places and turns the camera, the eight shake slots wobble it, a small
// collision box is swept from the point it looks out from to where it wants to stand, and the result,
// with the screen area of the split-screen layout and the field of view, goes to the engine camera.
//
// Conventions: y points down (up is negative y); an orientation matrix holds the right, down and forward
// axes as columns and is built from Euler angles as Ry(yaw) * Rx(pitch) * Rz(roll).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/render/Tavik_Camera.h"

class KX_ClientActor_Player;
class KX_ClientEntity_GunEmplacement;
class Tavik_Dynamic_Object;

// One shake slot of a camera: a decaying wobble of the orientation, optionally anchored to an entity, a
// cutscene actor or a point so that it fades with the camera's distance from the source. The class also
// starts shakes on every local player's camera.
class KX_CameraShake {
public:
    static constexpr uint32_t kGuidNone = 999;
    // The marker of a cutscene actor's skeleton a shake anchored to it follows.
    static constexpr uint32_t kCutsceneAnchorMarker = 0x2C929929u;

    // Advances an active slot by one frame seen from the camera position: decay, fall-off with distance
    // to the anchor (refreshed when it names an entity or cutscene actor), elapsed time. An inactive
    // slot is left alone.
    void Update(const Tavik_Vector_3* cameraPosition);
    // The wobble of this frame as Euler angles (pitch, yaw, roll).
    Tavik_Euler_3 GetAngles() const;

    // The id form on every local player's camera; each camera's start test runs on its own.
    static void StartForAllPlayers(float amplitude, float frequency, float duration, uint32_t id, float radius);
    // The point form on every local player's camera.
    static void StartForAllPlayers(float amplitude, float frequency, float duration, const Tavik_Vector_3& position,
                                   float radius);
    // Where the entity or cutscene actor with the GUID is now. `startTest` counts an unanimated cutscene
    // actor as not found (the per-frame refresh takes its position).
    static bool FindAnchorPosition(uint32_t guid, Tavik_Vector_3& position, bool startTest);

    bool m_bActive = false;
    bool m_bUnanchored = false;
    float m_fAmplitude = 0.0f;
    float m_fBaseAmplitude = 0.0f;
    float m_fFrequency = 0.0f;
    float m_fElapsed = 0.0f;
    // 0 or less: endless.
    float m_fDuration = 0.0f;
    float m_fRadius = 0.0f;
    uint32_t m_uAnchorID = kGuidNone;
    Tavik_Vector_3 m_xAnchorPosition;
};

class KX_GameCamera {
public:
    enum Mode : uint32_t {
        MODE_THIRD_PERSON = 0,  // never active: selecting it selects MODE_AIM
        MODE_FIRST_PERSON = 1,
        MODE_SENTRY_GUN = 2,
        MODE_SPECTATOR = 3,
        MODE_RESPAWN = 4,
        MODE_FOLLOW_ENTITY = 5,
        MODE_AIM = 6,
        MODE_LOCKED = 7,
    };
    static constexpr uint32_t kGuidNone = 999;
    // StopShake with this id stops every shake.
    static constexpr uint32_t kAllShakes = 999;
    static constexpr uint32_t kMaxShakes = 8;
    static constexpr float kLockedZoomLevel = 1.6666667f;
    static constexpr float kZoomTime = 0.15f;
    static constexpr float kInitialVerticalOffset = -2.0f;

    using Shake = KX_CameraShake;

    KX_GameCamera(uint32_t targetGuid, int32_t cameraIndex);
    ~KX_GameCamera();
    KX_GameCamera(const KX_GameCamera&) = delete;
    KX_GameCamera& operator=(const KX_GameCamera&) = delete;

    // In order: engine camera current, the mode's update, the shakes, the engine camera's position and
    // orientation, the viewing area, the field of view; the snap of a mode change ends here.
    void Update();
    // After a level restart or respawn: the collision box again if it went, snap, no hold, speed reset.
    void Restart();
    // Every shake stops and the collision box goes.
    void Shutdown();

    // 0 selects MODE_AIM. A different value than the stored one snaps every smoothing for one update.
    void SetMode(uint32_t mode);
    uint32_t GetMode() const { return m_uMode; }

    // The current orientation (the one in use) and the one it heads for.
    const Tavik_Quat& GetQuaternion() const { return m_xQuaternion; }
    const Tavik_Quat& GetDesiredQuaternion() const { return m_xTargetQuaternion; }
    // Stores the orientation to head for (the steered modes take their angles from it); the current one
    // follows at once when `snapNow` or while the camera snaps.
    void SetQuaternion(const Tavik_Quat& orientation, bool snapNow);
    // The orientation handed to the engine camera (columns: right, down, forward).
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    // The matrix of the target orientation, and the Euler angles read back from it.
    void RegenerateOrientationMatrix();
    const Tavik_Euler_3& GetEulerAngles() const { return m_xEuler; }
    void SetEulerAngles(const Tavik_Euler_3& angles) { m_xEuler = angles; }

    float GetZoom() const { return m_fZoom; }
    void SetZoom(float zoom) { m_fZoom = zoom; }

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    const Tavik_Vector_3& GetFocus() const { return m_xFocus; }
    const Tavik_Vector_3& GetTrackedPosition() const { return m_xTrackedPosition; }
    float GetVerticalOffset() const { return m_fVerticalOffset; }
    float GetSmoothedSpeed() const { return m_fSmoothedSpeed; }
    float GetSmoothedDistance() const { return m_fSmoothedDistance; }
    float GetEdgePushTime() const { return m_fEdgePushTime; }
    bool IsSnapping() const { return m_bSnap; }
    // While held, the aim and lock-on views stay where they are (a damage volume freezes the view of a
    // player falling to his death); a mode change or restart lets go.
    bool IsHoldingPosition() const { return m_bHoldPosition; }
    void SetHoldPosition(bool hold) { m_bHoldPosition = hold; }

    // The eye offset (first person, and the orbit of most emplacement views), the player offset (the
    // camera relative to the pivot, in camera axes) and the target offset (the focus relative to the
    // tracked position when no eyes marker is found).
    void SetFirstPersonCameraOffset(const Tavik_Vector_3& offset) { m_xEyeOffset = offset; }
    void SetThirdPersonTargetOffset(const Tavik_Vector_3& offset) { m_xTargetOffset = offset; }
    void SetThirdPersonCameraOffset(const Tavik_Vector_3& offset) { m_xPlayerOffset = offset; }
    const Tavik_Vector_3& GetFirstPersonCameraOffset() const { return m_xEyeOffset; }
    const Tavik_Vector_3& GetThirdPersonTargetOffset() const { return m_xTargetOffset; }
    const Tavik_Vector_3& GetThirdPersonCameraOffset() const { return m_xPlayerOffset; }

    uint32_t GetTargetGUID() const { return m_uTargetGUID; }
    void SetTargetGUID(uint32_t guid) { m_uTargetGUID = guid; }
    // The entity the engine camera neither draws nor collides with.
    void SetEntityToIgnore(uint32_t guid);
    uint32_t GetEntityToIgnore() const;
    int32_t GetCameraIndex() const { return m_iCameraIndex; }
    uint32_t GetLocalPlayerIndex() const { return static_cast<uint32_t>(m_iCameraIndex); }
    Tavik_Dynamic_Object* GetCollisionObject() const { return m_pxCollisionObject; }

    // Plain shake: no anchor, no fall-off.
    void StartShake(float amplitude, float frequency, float duration);
    // Anchored to an entity or cutscene actor; starts only when the id is 999 or some engine camera is
    // nearer to the anchor than the radius.
    void StartShake(float amplitude, float frequency, float duration, uint32_t id, float radius);
    // Anchored to a point; starts only when some engine camera is nearer to it than the radius.
    void StartShake(float amplitude, float frequency, float duration, const Tavik_Vector_3& position, float radius);
    // Stops the shakes of that anchor id; kAllShakes stops all of them.
    void StopShake(uint32_t id);
    uint32_t GetNumActiveShakes() const;
    const Shake& GetShake(uint32_t slot) const { return m_axShakes[slot]; }

    // The standard horizontal field of view of the current engine camera (radians).
    static float GetStandardFOV();
    // The part of the screen the engine camera of that index shows, by the number of local players and
    // the first profile's split-screen layout. The camera's update gives its engine camera this area; a
    // player made before that first update places his reticle by it.
    static Tavik_ViewingArea GetSplitScreenViewingArea(uint32_t cameraIndex);

    // The mode updates (Update runs the one of the current mode).
    void UpdateAimCamera();
    void UpdateLockedCamera();
    void UpdateFirstPersonCamera();
    void UpdateSentryGunCamera();
    void UpdateSpectatorCamera();
    void UpdateRespawnCamera();
    void UpdateFollowEntityCamera();
    // The point the camera orbits and the orbit offset of the followed player; keeps the tracked
    // position, focus, vertical offset and smoothed speed. False without a followed local player.
    bool UpdatePlayerPosition(Tavik_Vector_3& pivot, Tavik_Vector_3& offset);
    // Turns the Euler angles while the aim cursor is pushed against the edge of the profile's aim box.
    void UpdateEdgePushing();
    // Whether the player, using an object, holds a Zovadaz emplacement through the placement-volume slot:
    // the aim view then leaves the edge push to the launcher.
    static bool IsHoldingZovadaz(const KX_ClientActor_Player& player);
    // Clamps yaw and pitch to the emplacement's arcs (narrowed by half the view when `keepViewInside`)
    // and rebuilds the matrix.
    void ClampToEmplacementLimits(const KX_ClientEntity_GunEmplacement* emplacement, bool keepViewInside);
    // Sweeps the collision box from `from` towards `to` and writes the smoothed place into `out`.
    void UpdateDynamics(const Tavik_Vector_3& from, const Tavik_Vector_3& to, Tavik_Vector_3* out);
    // Smooths the distance the sweep let the camera keep: in fast, out slowly.
    void InterpolatePos(const Tavik_Vector_3& from, const Tavik_Vector_3& direction, float maximum, float reached,
                        Tavik_Vector_3* out);
    void UpdateViewingArea();
    void UpdateFOV();

    // Orientation conversions of the camera's conventions.
    static Tavik_Matrix_3x3 EulerToMatrix(const Tavik_Euler_3& angles);
    static Tavik_Euler_3 MatrixToEuler(const Tavik_Matrix_3x3& matrix);
    static Tavik_Matrix_3x3 QuaternionToMatrix(const Tavik_Quat& quaternion);
    static Tavik_Quat MatrixToQuaternion(const Tavik_Matrix_3x3& matrix);
    // One fixed half step of `current` towards `target` along the great arc, normalised.
    static void HalfwaySlerp(Tavik_Quat& current, const Tavik_Quat& target);
    // Whether the view turns the other way for the same input (mirrored multiplayer game, or cheat 2).
    static bool IsWorldMirrored();
    // The camera's fade of the player model at a distance from the eyes.
    static float FadeForDistance(float distance);

    // The animation slots in which the tracked position and focus stay where they are, and those of tall
    // cover (the pivot goes higher).
    static bool IsTrackingFrozenSlot(uint32_t slot);
    static bool IsTallCoverSlot(uint32_t slot);

private:
    void MakeEngineCameraCurrent() const;
    void SetUpCollisionObject();
    void ApplyShakes();
    KX_ClientActor_Player* FindFollowedPlayer() const;
    // Slot for a new shake, or null when all eight run.
    Shake* FreeShakeSlot();
    // Whether some engine camera stands nearer than the radius to the point.
    static bool AnyCameraWithin(const Tavik_Vector_3& point, float radius);
    void ApplyFade(KX_ClientActor_Player* player) const;
    // The steered modes' last steps: the wanted place from the pivot, both orientations, the sweep, fade.
    void PlaceSteeredCamera(KX_ClientActor_Player* player, const Tavik_Vector_3& pivot, const Tavik_Vector_3& offset);

    uint32_t m_uTargetGUID;
    int32_t m_iCameraIndex;
    uint32_t m_uMode = MODE_AIM;
    Tavik_Dynamic_Object* m_pxCollisionObject = nullptr;
    Tavik_Quat m_xTargetQuaternion;
    Tavik_Quat m_xQuaternion;
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Euler_3 m_xEuler;
    Tavik_Vector_3 m_xFocus;
    Tavik_Vector_3 m_xTrackedPosition;
    Tavik_Vector_3 m_xEyeOffset;
    Tavik_Vector_3 m_xPlayerOffset;
    Tavik_Vector_3 m_xTargetOffset;
    float m_fSmoothedDistance = 0.0f;
    float m_fZoom = 1.0f;
    float m_fSmoothedSpeed = 0.0f;
    float m_fVerticalOffset = kInitialVerticalOffset;
    float m_fEdgePushTime = 0.0f;
    Shake m_axShakes[kMaxShakes];
    bool m_bSnap = true;
    bool m_bHoldPosition = false;
};
