// The per-player game camera: one per local player, owned by the player, driving the engine camera slot
// of the player's local index. It keeps a desired and a current orientation, the offsets that place it
// relative to its target entity, a zoom and the shakes running on it.
// Not built yet beyond placement: Update puts the camera at its target by its offsets (behind the
// target in the third-person modes, at the eyes in first person); the camera control that steers it
// comes later, and shakes are only recorded.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_GameCamera {
public:
    enum Mode : uint32_t {
        MODE_THIRD_PERSON = 0,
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
    static constexpr uint32_t kMaxShakes = 4;

    struct Shake {
        float m_fAmplitude = 0.0f;
        float m_fFrequency = 0.0f;
        float m_fDuration = 0.0f;
        uint32_t m_uAnchorGUID = kGuidNone;
        float m_fRadius = 0.0f;
        bool m_bActive = false;
    };

    KX_GameCamera(uint32_t targetGuid, uint32_t localPlayerIndex);

    // Places the camera at its target (when the target is a live client entity) and hands the result
    // to the engine camera slot of the local index.
    void Update();
    // Puts the current orientation on the desired one, so the next update starts settled.
    void Restart();
    // Stops the shakes and forgets the entity to ignore.
    void Shutdown();

    void SetMode(uint32_t mode) { m_uMode = mode; }
    uint32_t GetMode() const { return m_uMode; }

    const Tavik_Quat& GetQuaternion() const { return m_xQuaternion; }
    const Tavik_Quat& GetDesiredQuaternion() const { return m_xDesiredQuaternion; }
    // Stores the desired orientation; the current one too when `immediate`.
    void SetQuaternion(const Tavik_Quat& orientation, bool immediate);
    // The orientation matrix of the current quaternion (columns: right, down, forward).
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    void RegenerateOrientationMatrix();

    float GetZoom() const { return m_fZoom; }
    void SetZoom(float zoom) { m_fZoom = zoom; }

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }

    void SetFirstPersonCameraOffset(const Tavik_Vector_3& offset) { m_xFirstPersonOffset = offset; }
    void SetThirdPersonTargetOffset(const Tavik_Vector_3& offset) { m_xThirdPersonTargetOffset = offset; }
    void SetThirdPersonCameraOffset(const Tavik_Vector_3& offset) { m_xThirdPersonCameraOffset = offset; }
    const Tavik_Vector_3& GetFirstPersonCameraOffset() const { return m_xFirstPersonOffset; }
    const Tavik_Vector_3& GetThirdPersonTargetOffset() const { return m_xThirdPersonTargetOffset; }
    const Tavik_Vector_3& GetThirdPersonCameraOffset() const { return m_xThirdPersonCameraOffset; }

    uint32_t GetTargetGUID() const { return m_uTargetGUID; }
    void SetTargetGUID(uint32_t guid) { m_uTargetGUID = guid; }
    void SetEntityToIgnore(uint32_t guid) { m_uEntityToIgnore = guid; }
    uint32_t GetEntityToIgnore() const { return m_uEntityToIgnore; }
    uint32_t GetLocalPlayerIndex() const { return m_uLocalPlayerIndex; }

    // A shake anchored at an entity and felt within the radius around it; the oldest is replaced when
    // all slots run.
    void StartShake(float amplitude, float frequency, float duration, uint32_t anchorGuid, float radius);
    // Stops the shakes of that anchor, or all of them for kAllShakes.
    void StopShake(uint32_t anchorGuid);
    uint32_t GetNumActiveShakes() const;
    const Shake& GetShake(uint32_t slot) const { return m_axShakes[slot]; }

    // Set while the player stands in a damage volume (its screen effect).
    void SetDamageVolumeEffect(bool on) { m_bDamageVolumeEffect = on; }
    bool HasDamageVolumeEffect() const { return m_bDamageVolumeEffect; }

    // The standard horizontal field of view the game sets on the engine camera.
    static float GetStandardFOV();

private:
    uint32_t m_uMode = MODE_THIRD_PERSON;
    uint32_t m_uTargetGUID;
    uint32_t m_uLocalPlayerIndex;
    uint32_t m_uEntityToIgnore = kGuidNone;
    float m_fZoom = 1.0f;
    Tavik_Quat m_xQuaternion;
    Tavik_Quat m_xDesiredQuaternion;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xFirstPersonOffset;
    Tavik_Vector_3 m_xThirdPersonTargetOffset;
    Tavik_Vector_3 m_xThirdPersonCameraOffset;
    Shake m_axShakes[kMaxShakes];
    uint32_t m_uNextShake = 0;
    bool m_bDamageVolumeEffect = false;
};
