// The game's short-lived client debris: a piece that falls under gravity, bounces with its own
// coefficient, tumbles at a rate that follows its speed, clatters on impact, comes to rest and fades
// over its last half second. A cheap floor mode replaces collision with one downward ray (shared by
// pieces made close together), which is what keeps bursts of shell casings affordable.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Ephemeron.h"

class KX_ClientEntity_Ephemeron : public Tavik_Entity_Ephemeron {
public:
    // Flag bits.
    static constexpr uint8_t FLAG_FLOOR_MODE = 0x80;
    static constexpr uint8_t FLAG_RESTING = 0x40;       // slows down in the air
    static constexpr uint8_t FLAG_FIRST_UPDATE = 0x20;  // the first update has not run yet

    static constexpr float kGravity = 5.0f;                  // y points down
    static constexpr float kDefaultBounce = 0.25f;
    static constexpr float kFloorSearchLength = 30.0f;
    // Pieces made within this (squared) distance of the last floor-mode piece share its floor height.
    static constexpr float kSharedFloorDistanceSqd = 2.5f;
    static constexpr float kFadeTime = 0.5f;
    static constexpr float kKnockLooseSpeed = 0.8f;
    static constexpr float kRestingSpeed = 0.1f;
    static constexpr float kImpactThresholdSqd = 0.3f;
    static constexpr float kRestingDragPerSecond = 2.0f;
    static constexpr float kTumbleSpin = 5.0f;
    // The line of sight ignores this entity: no entity at all.
    static constexpr uint32_t kIgnoreNoEntity = 999;

    // A piece of the shape with this hash, or (when no shape of that hash is loaded) a skinned model with
    // the hash as its skin holding its rest pose. Null when memory runs out.
    static KX_ClientEntity_Ephemeron* Create(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                             const Tavik_Vector_3& xPosition, const Tavik_Vector_3& xVelocity,
                                             bool bFloorMode, float fLifetime, float fSpin, float fBounce);

    KX_ClientEntity_Ephemeron(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xPosition,
                              const Tavik_Vector_3& xVelocity, bool bFloorMode, float fLifetime, float fSpin);
    ~KX_ClientEntity_Ephemeron() override;

    // Replaces the engine piece's motion: gravity, floor mode or particle motion, spin, impacts, rest,
    // fading.
    void Update() override;
    void MakeImpactSound() override;
    void DealWithImpact() override;
    // Per-frame effects that follow the piece; the plain piece has none.
    virtual void UpdateSFX();
    // Lays the piece down and stops it.
    virtual void ResolveToFloor();

    void SetBounce(float fBounce) { m_fBounce = fBounce; }
    float GetBounce() const { return m_fBounce; }
    uint8_t GetFlags() const { return m_ucFlags; }
    bool IsResting() const { return (m_ucFlags & FLAG_RESTING) != 0; }
    bool IsFloorMode() const { return (m_ucFlags & FLAG_FLOOR_MODE) != 0; }
    float GetGroundHeight() const { return m_fGroundHeight; }
    float GetSpinLimit() const { return m_fSpinLimit; }
    float GetSpeed() const { return m_fSpeed; }
    uint32_t GetImpactSound() const { return m_uImpactSound; }
    void SetImpactSound(uint32_t uSound) { m_uImpactSound = uSound; }

    // The ground rays cast so far (creation and floor-mode ledge tests), and back to zero.
    static int32_t GetNumLOSTestsDone();
    static void ResetNumLOSTestsDone();

    // Where the last floor-mode piece that cast its own ground ray was made, and the floor it found.
    // Shared only once a ray has found a floor: before that (and after a forget, which a new level or a
    // test calls) a piece near the origin would otherwise take a floor nobody measured.
    static Tavik_Vector_3 s_xLastCreatePosition;
    static float s_fLastGroundHeight;
    static bool s_bHaveLastGroundHeight;
    static void ForgetLastGroundHeight();

protected:
    // Sets the angles and rebuilds the orientation from them.
    void SetAngles(const Tavik_Vector_3& xAngles);
    // The common part of resting: no spin, no speed, resting, not moving.
    void ComeToRest();

    uint32_t m_uImpactSound = 0;
    uint8_t m_ucFlags = 0;
    float m_fGroundHeight = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fBounce = kDefaultBounce;
    float m_fSpinLimit = 0.0f;

private:
    void FindGroundHeight(const Tavik_Vector_3& xPosition);
};
