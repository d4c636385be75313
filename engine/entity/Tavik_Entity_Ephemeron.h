// A short-lived moving shape that lives only on the client that made it: it flies on a ballistic path,
// tumbles, bounces off the level, comes to rest after its first slow impact and fades out over its last
// second of life. Debris fragments are ephemera, and the game derives its own (shell casings, dropped
// weapons) from this class. It has no server half, sends no messages and is never saved.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/render/Tavik_Shape_Instance.h"

class Tavik_Entity_Ephemeron : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 50;
    // Elasticity of the bounce against the level.
    static constexpr float kElasticity = 0.45f;
    // A velocity change of at least this much (squared) in one move is an impact.
    static constexpr float kImpactThresholdSqd = 0.3f;
    // An impact leaves the piece at rest unless it is rising faster than this (y points down).
    static constexpr float kRestingRiseSpeed = 0.8f;
    // Fraction of the velocity lost per second to drag.
    static constexpr float kDragPerSecond = 2.0f;

    // Places the piece and gives it random tumbling rates of up to spin radians per second per unit of
    // speed on each axis; joins the client update list.
    Tavik_Entity_Ephemeron(uint32_t uShapeHash, const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                           const Tavik_Vector_3& xVelocity, float fSpin, float fLife);
    // Leaves the client update list.
    ~Tavik_Entity_Ephemeron() override;

    // Draws the shape instance, moved to the entity's pose while it is moving.
    void Render() override;
    // One frame of flight, impact, rest, ageing and fading; destroys the piece when its life runs out.
    void Update() override;
    // Told of every impact before the rest test; the engine's makes no sound.
    virtual void MakeImpactSound();
    // Makes the impact sound, then brings the piece to rest unless it bounced upward fast.
    virtual void DealWithImpact();

    // The piece moves by its own velocity, not by an interpolator: whoever asks any entity for its
    // velocity gets this one.
    void GetCurrentVelocity(Tavik_Vector_3& xVelocity) const override { xVelocity = m_xVelocity; }
    const Tavik_Vector_3& GetVelocity() const { return m_xVelocity; }
    const Tavik_Vector_3& GetAngles() const { return m_xAngles; }
    const Tavik_Vector_3& GetAngularRates() const { return m_xAngularRates; }
    float GetLife() const { return m_fLife; }
    bool IsMoving() const { return m_bMoving; }
    Tavik_Shape_Instance& GetShapeInstance() { return m_xShapeInstance; }
    const Tavik_Shape_Instance& GetShapeInstance() const { return m_xShapeInstance; }

    // The orientation whose angles are x, y, z, and back; AnglesFromOrientation takes the angles of a
    // matrix built by OrientationFromAngles (and sane ones from any rotation), gimbal-locked at x = ±π/2.
    static Tavik_Matrix_3x3 OrientationFromAngles(const Tavik_Vector_3& xAngles);
    static Tavik_Vector_3 AnglesFromOrientation(const Tavik_Matrix_3x3& xOrientation);

protected:
    // Radians per second per unit of speed, per axis.
    Tavik_Vector_3 m_xAngularRates{0.0f, 0.0f, 0.0f};
    // The current orientation as angles, radians.
    Tavik_Vector_3 m_xAngles{0.0f, 0.0f, 0.0f};
    Tavik_Shape_Instance m_xShapeInstance;
    // Units per second.
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    // Seconds left.
    float m_fLife = 0.0f;
    // Still flying.
    bool m_bMoving = true;
};
