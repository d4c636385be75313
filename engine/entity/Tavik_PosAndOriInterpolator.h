// Turns the server's pose samples of an entity (position, orientation quaternion, server time) into a
// smooth pose for the frame being drawn. Each sample is shown a fixed lag after its time stamp; the
// position is interpolated linearly between the last two samples and extrapolated a little past the
// newer one, the orientation is blended spherically and never extrapolated, and the interpolator
// snaps to the newest sample when samples lie far apart in time or the entity stood still.
//
// The clock is the server time (Tavik_Timers::s_fServerAbsoluteTime).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Collision_Object;

class Tavik_PosAndOriInterpolator {
public:
    static constexpr float kLag = 0.1f;
    static constexpr float kSnapGap = 0.5f;
    static constexpr float kExtrapolationLimit = 0.1f;
    static constexpr float kInternetExtrapolationLimit = 0.5f;
    static constexpr float kRestDistanceSquared = 1e-6f;
    static constexpr float kRestDot = 0.9999989867f;
    static constexpr float kSplineSegment = 0.2f;
    static constexpr float kSlerpThreshold = 0.99945068359375f;
    static constexpr float kMinimumTimeScale = 0.001f;

    // The sample slots' state: no sample, one (in slot 0), or two (the value names the newer slot).
    static constexpr int32_t kNoSample = -2;
    static constexpr int32_t kOneSample = -1;

    struct Sample {
        Tavik_Vector_3 m_xPosition{0.0f, 0.0f, 0.0f};
        Tavik_Quat m_xOrientation;
        float m_fTime = 0.0f;  // the sample's server time plus the lag
    };

    Tavik_PosAndOriInterpolator() = default;
    ~Tavik_PosAndOriInterpolator();
    Tavik_PosAndOriInterpolator(const Tavik_PosAndOriInterpolator&) = delete;
    Tavik_PosAndOriInterpolator& operator=(const Tavik_PosAndOriInterpolator&) = delete;

    // Adds a sample; a sample not later than the newest one is ignored. The velocity may be null.
    void ProcessNewData(const Tavik_Vector_3& xPosition, const Tavik_Quat& xOrientation, float fTime,
                        const Tavik_Vector_3* pxVelocity);
    // Evaluates the pose for now and returns the position and velocity.
    void GetCurrentPosition(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity);
    // The linear evaluation: interpolation between the samples, at most fMaxExtrapolation seconds of
    // extrapolation past the newer one, then hold.
    void GetPosAndVel(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity, float fNow, float fMaxExtrapolation) const;
    void GetCurrentOrientation(Tavik_Matrix_3x3& xMatrix) const;
    // True while fewer than two samples are held, or while the two differ.
    bool IsMoving() const;
    // Restarts from one sample at the given pose.
    void TeleportTo(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xMatrix);
    // Restarts with two samples 0.1 s apart that already carry the velocity.
    void InitialiseMovingObject(const Tavik_Vector_3& xPosition, const Tavik_Quat& xOrientation,
                                const Tavik_Vector_3& xVelocity, float fTime);
    // The newest sample (slot 0's with one sample; the origin and identity with none).
    Tavik_Vector_3 GetLastReportedPosition() const;
    Tavik_Quat GetLastReportedOrientation() const;

    void SetTimeLagType(int32_t iType) { m_iTimeLagType = iType; }
    int32_t GetTimeLagType() const { return m_iTimeLagType; }
    int32_t GetState() const { return m_iState; }
    const Sample& GetSample(uint32_t uSlot) const { return m_axSamples[uSlot & 1u]; }

    // Makes the position follow a cubic segment towards each new sample in internet games. False when
    // the block cannot be had.
    bool EnableSpline();
    // Sweeps the motion extrapolated past the newest sample with this object (null: no sweep); the
    // flags go to the sweep. The object is not owned.
    void SetCollisionObject(Tavik_Collision_Object* pxObject, int32_t iFlags = -1) {
        m_pxCollisionObject = pxObject;
        m_iCollisionFlags = iFlags;
    }
    Tavik_Collision_Object* GetCollisionObject() const { return m_pxCollisionObject; }

private:
    struct SplineBlock {
        Tavik_Vector_3 a, b, c, d;
    };

    // The game time scale that velocities are divided by (0 while the game is paused).
    static float GetVelocityTimeScale();

    Sample m_axSamples[2];
    int32_t m_iState = kNoSample;
    float m_fLag = kLag;
    Tavik_Vector_3 m_xCurrentPosition{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 m_xCurrentVelocity{0.0f, 0.0f, 0.0f};
    float m_fLastEvaluationTime = 0.0f;
    int32_t m_iTimeLagType = 1;
    SplineBlock* m_pxSpline = nullptr;
    float m_fSplineStartTime = 0.0f;
    float m_fSplineEndTime = 0.0f;
    Tavik_Collision_Object* m_pxCollisionObject = nullptr;
    int32_t m_iCollisionFlags = -1;  // passed to the sweep
};
