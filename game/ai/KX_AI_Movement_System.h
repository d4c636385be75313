// The part of an NPC's AI that moves and turns its body over the level's waypoint graph.
// Not built yet beyond its body: it knows its owner and the NPC's dynamic object, answers where the NPC
// is, stands it still and switches its dynamics off and on; routes, steering and turning come later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_System;
class Tavik_Dynamic_Object;

class KX_AI_Movement_System {
public:
    // The dynamic object's flag that freezes the body.
    static constexpr uint16_t kFrozenFlag = 0x400;

    void SetOwner(KX_AI_System* owner) { m_pxOwner = owner; }
    KX_AI_System* GetOwner() const { return m_pxOwner; }
    // The NPC's body, and its raw dynamics handle (which placement tests ignore).
    void SetDynamicObject(Tavik_Dynamic_Object* dynamicObject) { m_pxDynamicObject = dynamicObject; }
    Tavik_Dynamic_Object* GetDynamicObject() const { return m_pxDynamicObject; }

    // True when both the owner and the dynamic object are set.
    bool VerifySystem() const { return m_pxOwner != nullptr && m_pxDynamicObject != nullptr; }
    // The body's position; zero without one.
    Tavik_Vector_3 GetPosition() const;
    // The body's orientation; the identity without one.
    Tavik_Matrix_3x3 GetOrientation() const;

    // Zero velocity.
    void StandStill() const;
    // Zero velocity and the body frozen.
    void DisableDynamics();
    void EnableDynamics();

    void Update() {}
    void InitialiseFromCharType(int32_t /*charType*/) {}
    void ResetOnRespawn() {}
    void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) {}
    void RotateToDirection(const Tavik_Vector_3& /*direction*/, bool /*immediately*/) {}

    float GetImmobilisedTimer() const { return m_fImmobilisedTimer; }
    void SetImmobilisedTimer(float seconds) { m_fImmobilisedTimer = seconds; }

private:
    KX_AI_System* m_pxOwner = nullptr;
    Tavik_Dynamic_Object* m_pxDynamicObject = nullptr;
    float m_fImmobilisedTimer = 0.0f;
};
