#include "game/ai/KX_AI_Movement_System.h"

#include "engine/physics/Tavik_Dynamic_Object.h"

Tavik_Vector_3 KX_AI_Movement_System::GetPosition() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetPosition() : Tavik_Vector_3();
}

Tavik_Matrix_3x3 KX_AI_Movement_System::GetOrientation() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetOrientation() : Tavik_Matrix_3x3();
}

void KX_AI_Movement_System::StandStill() const {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetLinVelocity(Tavik_Vector_3());
    }
}

void KX_AI_Movement_System::DisableDynamics() {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetLinVelocity(Tavik_Vector_3());
        m_pxDynamicObject->AddFlags(kFrozenFlag);
    }
}

void KX_AI_Movement_System::EnableDynamics() {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(kFrozenFlag);
    }
}
