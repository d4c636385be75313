/*
 * Steps the slaves of one master in the master's frame, then runs the engine's own dynamics.
 * Callers name the master and the slave by GUID; the helpers turn those into the single system and
 * a slot, and an unknown GUID ends the call with nothing changed. A slot's relative placement is
 * the lasting record of where a slave is: an update starts from it and writes it back, and the
 * object's world placement is derived from it. Two statics tell the engine's collision callbacks
 * which system and which slave are being stepped.
 */
#include "game/core/KX_Dynamics.h"

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"

// The functions here use element 0 directly, so a larger array alone would not give a second
// system.
KX_Dynamics_IndependentSystem KX_Dynamics::g_axIndependentSystems[1];
KX_Dynamics_IndependentSystem* KX_Dynamics_IndependentSystem::s_pxCurSystem = nullptr;
uint32_t KX_Dynamics_IndependentSystem::s_uCurSlaveGUID = KX_Dynamics_IndependentSystem::NO_GUID;

namespace {

// The system whose master has the GUID, or null.
KX_Dynamics_IndependentSystem* FindSystem(uint32_t uMasterGUID) {
    KX_Dynamics_IndependentSystem& xSystem = KX_Dynamics::g_axIndependentSystems[0];
    // An idle system holds NO_GUID as its master, so without the first test a query for 999 would
    // match it and return a system nobody has taken.
    if (uMasterGUID == KX_Dynamics_IndependentSystem::NO_GUID || xSystem.m_uMasterGUID != uMasterGUID) {
        return nullptr;
    }
    return &xSystem;
}

// The slave's slot in the system whose master has the GUID, or null when either is missing; pxSystem is
// set to that system (null when there is none).
KX_Dynamics_IndependentSystem::Slave* FindSlaveOf(uint32_t uMasterGUID, uint32_t uSlaveGUID,
                                                  KX_Dynamics_IndependentSystem*& pxSystem) {
    // pxSystem is set even when the slave is missing, so only the returned slot tells a caller
    // that both were found.
    pxSystem = FindSystem(uMasterGUID);
    return pxSystem != nullptr ? pxSystem->FindSlave(uSlaveGUID) : nullptr;
}

}  // namespace

// ---- The independent system ------------------------------------------------------------------------

void KX_Dynamics_IndependentSystem::Take(uint32_t uMasterGUID, Tavik_Dynamic_Object* pxMaster) {
    m_uMasterGUID = uMasterGUID;
    m_pxMaster = pxMaster;
    // Free leaves the slots as they were, so riders of an earlier master are cleared here before
    // the new one can be given any.
    for (Slave& xSlave : m_axSlaves) {
        xSlave.m_uGUID = NO_GUID;
        xSlave.m_pxObject = nullptr;
    }
}

// With the GUID back at NO_GUID, FindSystem no longer returns this system, so the stale slots
// cannot be reached by GUID until Take clears them.
void KX_Dynamics_IndependentSystem::Free() {
    m_uMasterGUID = NO_GUID;
    m_pxMaster = nullptr;
}

KX_Dynamics_IndependentSystem::Slave* KX_Dynamics_IndependentSystem::FindSlave(uint32_t uSlaveGUID) {
    // Free slots carry NO_GUID, so a search for it would otherwise return the first free slot as
    // if it were a slave.
    if (uSlaveGUID == NO_GUID) {
        return nullptr;
    }
    for (Slave& xSlave : m_axSlaves) {
        if (xSlave.m_uGUID == uSlaveGUID) {
            return &xSlave;
        }
    }
    return nullptr;
}

KX_Dynamics_IndependentSystem::Slave* KX_Dynamics_IndependentSystem::FindFreeSlot() {
    for (Slave& xSlave : m_axSlaves) {
        if (xSlave.m_uGUID == NO_GUID) {
            return &xSlave;
        }
    }
    return nullptr;
}

// World orientation is master times relative, and world position is the relative offset turned by
// the master and then moved by its position. With an unturned master at (100, 0, 50), a slave at
// relative (0, 2, 1) lands at (100, 2, 51).
void KX_Dynamics_IndependentSystem::PlaceInWorld(const Slave& xSlave) const {
    if (xSlave.m_pxObject == nullptr || m_pxMaster == nullptr) {
        return;
    }
    const Tavik_Matrix_3x3& xMasterOrientation = m_pxMaster->GetOrientation();
    xSlave.m_pxObject->SetOrientation(xMasterOrientation * xSlave.m_xRelativeOrientation);
    xSlave.m_pxObject->SetPosition(xMasterOrientation.Transform(xSlave.m_xRelativePosition) +
                                   m_pxMaster->GetPosition());
}

void KX_Dynamics_IndependentSystem::Update() {
    if (m_pxMaster == nullptr) {
        return;
    }
    // Copies taken once, so the way into the master's frame and the way back use the same
    // placement and the two rotations of a velocity cancel out.
    const Tavik_Matrix_3x3 xMasterOrientation = m_pxMaster->GetOrientation();
    const Tavik_Vector_3 xMasterPosition = m_pxMaster->GetPosition();

    // Into the master's frame.
    for (Slave& xSlave : m_axSlaves) {
        Tavik_Dynamic_Object* const pxObject = xSlave.m_pxObject;
        if (xSlave.m_uGUID == NO_GUID || pxObject == nullptr) {
            continue;
        }
        // The stored placement replaces whatever the object holds, so moving a slave's object
        // directly in the world is undone here. A move that should last has to go through
        // TeleportRelativeToIndependentDynamicsSystem.
        pxObject->SetOrientation(xSlave.m_xRelativeOrientation);
        pxObject->SetPosition(xSlave.m_xRelativePosition);
        // Velocity and impulse are only turned into the master's axes. The master's own velocity
        // is neither subtracted here nor added on the way back, so a slave's velocity is its
        // motion relative to the master.
        const Tavik_Vector_3 xVelocity = pxObject->GetLinVelocity();
        const Tavik_Vector_3 xImpulse = pxObject->GetLinImpulse();
        pxObject->SetLinVelocity(xMasterOrientation.TransposeTransform(xVelocity));
        pxObject->SetLinImpulse(xMasterOrientation.TransposeTransform(xImpulse));
        pxObject->RecalculateAABB();
    }

    // Simulated there against the master and each other; gravity acts along the master's own y.
    Tavik_Dynamics_System::SetFindCollisionObjCallback(&FindCollisionObjCallback);
    Tavik_Dynamics_System::SetFindCollisionPolyCallback(&FindCollisionPolyCallback);
    // The callbacks are static and receive only the mover, so this is how they learn whose master
    // and slaves to offer.
    s_pxCurSystem = this;
    for (Slave& xSlave : m_axSlaves) {
        Tavik_Dynamic_Object* const pxObject = xSlave.m_pxObject;
        // Slaves skipped here still pass through the loops before and after, so they are carried
        // along with the master without being simulated. The type test also guards the cast below.
        if (xSlave.m_uGUID == NO_GUID || pxObject == nullptr ||
            pxObject->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE) ||
            pxObject->GetType() != TAVIK_DYNAMIC_BLOCK_DYNAMIC) {
            continue;
        }
        // Lets the polygon callback leave the mover's own box out of what it collides with.
        s_uCurSlaveGUID = xSlave.m_uGUID;
        Tavik_Dynamics_System::UpdateDynamicObject(static_cast<Tavik_Dynamic_DynamicObject*>(pxObject),
                                                   Tavik_Timers::s_fGameTime);
    }
    s_uCurSlaveGUID = NO_GUID;
    // The engine's own update follows in the same frame. If these stayed installed, any query it
    // made through them would find nothing, because s_pxCurSystem is null by then.
    Tavik_Dynamics_System::SetFindCollisionObjCallback(nullptr);
    Tavik_Dynamics_System::SetFindCollisionPolyCallback(nullptr);
    s_pxCurSystem = nullptr;

    // Back to the world by the master's current placement.
    for (Slave& xSlave : m_axSlaves) {
        Tavik_Dynamic_Object* const pxObject = xSlave.m_pxObject;
        if (xSlave.m_uGUID == NO_GUID || pxObject == nullptr) {
            continue;
        }
        // The result must be stored before the object is moved back, since afterwards the object
        // holds world values. Until this loop runs, the slots keep the placements from the start
        // of the update, so every slave is tested against the others where they stood then,
        // whatever the slot order.
        xSlave.m_xRelativeOrientation = pxObject->GetOrientation();
        xSlave.m_xRelativePosition = pxObject->GetPosition();
        pxObject->SetOrientation(xMasterOrientation * xSlave.m_xRelativeOrientation);
        pxObject->SetPosition(xMasterOrientation.Transform(xSlave.m_xRelativePosition) + xMasterPosition);
        const Tavik_Vector_3 xVelocity = pxObject->GetLinVelocity();
        const Tavik_Vector_3 xImpulse = pxObject->GetLinImpulse();
        pxObject->SetLinVelocity(xMasterOrientation.Transform(xVelocity));
        pxObject->SetLinImpulse(xMasterOrientation.Transform(xImpulse));
    }
}

void KX_Dynamics_IndependentSystem::FindCollisionObjCallback(const Tavik_Dynamic_DynamicObject* /*pxMover*/,
                                                             const Tavik_Bounding_Box& /*xBox*/) {}

uint32_t KX_Dynamics_IndependentSystem::FindCollisionPolyCallback(const Tavik_Dynamic_DynamicObject* pxMover,
                                                                  const Tavik_Bounding_Box& /*xBox*/,
                                                                  Tavik_Collision_Poly* pxArray, uint32_t uCapacity) {
    const KX_Dynamics_IndependentSystem* const pxSystem = s_pxCurSystem;
    if (pxSystem == nullptr || pxArray == nullptr || uCapacity == 0) {
        return 0;
    }
    // The fill calls count in signed integers; without the clamp a capacity above INT32_MAX would
    // turn negative.
    const int32_t iCapacity = static_cast<int32_t>(
        uCapacity < static_cast<uint32_t>(INT32_MAX) ? uCapacity : static_cast<uint32_t>(INT32_MAX));
    Tavik_Collision_Poly* pxCursor = pxArray;
    int32_t iWritten = 0;
    // The master stands still at the origin of its own frame.
    if (pxSystem->m_pxMaster != nullptr && pxSystem->m_pxMaster->GetCollisionObject() != nullptr) {
        iWritten += pxSystem->m_pxMaster->GetCollisionObject()->FillPolyArray(iCapacity, pxCursor,
                                                                             Tavik_Maths::ZeroVector3, nullptr);
    }
    // Such a mover still collides with the master; only the other slaves are left out.
    if (pxMover != nullptr && pxMover->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS)) {
        return static_cast<uint32_t>(iWritten);
    }
    for (const Slave& xSlave : pxSystem->m_axSlaves) {
        if (xSlave.m_uGUID == NO_GUID || xSlave.m_uGUID == s_uCurSlaveGUID || xSlave.m_pxObject == nullptr) {
            continue;
        }
        // The fill call below names the base class explicitly, so an override in the shape's own
        // class is not used. It gets only the room that is left: with a capacity of 20 and 12
        // already written, at most 8.
        const Tavik_Collision_Object* const pxShape = xSlave.m_pxObject->GetCollisionObject();
        if (pxShape == nullptr || iWritten >= iCapacity) {
            continue;
        }
        // The other riders' boxes, whatever their shape.
        iWritten += pxShape->Tavik_Collision_Object::FillPolyArray(iCapacity - iWritten, pxCursor,
                                                                   xSlave.m_xRelativePosition,
                                                                   &xSlave.m_xRelativeOrientation);
    }
    return static_cast<uint32_t>(iWritten);
}

// ---- The game's front ------------------------------------------------------------------------------

void KX_Dynamics::Initialise() {}

void KX_Dynamics::Shutdown() { g_axIndependentSystems[0].Free(); }

void KX_Dynamics::Update() {
    // Slaves are flagged out of the engine's update, so this is the step that moves them.
    if (g_axIndependentSystems[0].IsInUse()) {
        g_axIndependentSystems[0].Update();
    }
    Tavik_Dynamics_System::Update();
}

void KX_Dynamics::AddIndependentDynamicsSystem(uint32_t uMasterGUID, Tavik_Dynamic_Object* pxMaster) {
    KX_Dynamics_IndependentSystem& xSystem = g_axIndependentSystems[0];
    if (xSystem.IsInUse()) {
        return;
    }
    // IsInUse looks only at the GUID. A null master would therefore hold the system while its
    // Update does nothing, and a GUID of 999 would leave it counted as free.
    xSystem.Take(uMasterGUID, pxMaster);
}

void KX_Dynamics::DeleteIndependentDynamicsSystem(uint32_t uMasterGUID) {
    // After this the GUID no longer matches, so a later RemoveFromIndependentDynamicsSystem finds
    // no slot and cannot clear a rider's exclusion flag.
    if (KX_Dynamics_IndependentSystem* const pxSystem = FindSystem(uMasterGUID)) {
        pxSystem->Free();
    }
}

void KX_Dynamics::InsertIntoIndependentDynamicsSystem(uint32_t uMasterGUID, uint32_t uSlaveGUID,
                                                      Tavik_Dynamic_Object* pxSlave,
                                                      const Tavik_Matrix_3x3& xRelativeOrientation,
                                                      const Tavik_Vector_3& xRelativePosition) {
    KX_Dynamics_IndependentSystem* const pxSystem = FindSystem(uMasterGUID);
    // A slot given NO_GUID would still count as free, so that GUID is refused along with a null
    // object.
    if (pxSystem == nullptr || pxSlave == nullptr || uSlaveGUID == KX_Dynamics_IndependentSystem::NO_GUID) {
        return;
    }
    KX_Dynamics_IndependentSystem::Slave* const pxFree = pxSystem->FindFreeSlot();
    if (pxFree != nullptr) {
        pxFree->m_uGUID = uSlaveGUID;
        pxFree->m_pxObject = pxSlave;
    }
    // With every slot taken only a slave already riding can be placed again; a stranger is refused
    // rather than written past the slots.
    KX_Dynamics_IndependentSystem::Slave* const pxSlot = pxSystem->FindSlave(uSlaveGUID);
    if (pxSlot == nullptr) {
        return;
    }
    pxSlot->m_xRelativeOrientation = xRelativeOrientation;
    pxSlot->m_xRelativePosition = xRelativePosition;
    KX_Dynamics_IndependentSystem::Slave xPlacement = *pxSlot;
    xPlacement.m_pxObject = pxSlave;
    pxSystem->PlaceInWorld(xPlacement);
    // Without the flag the main update would also step the object, in world space, in the same
    // frame.
    pxSlave->AddFlags(Tavik_Dynamic_Object::FLAG_EXCLUDED_FROM_MAIN_UPDATE);
}

void KX_Dynamics::RemoveFromIndependentDynamicsSystem(uint32_t uMasterGUID, uint32_t uSlaveGUID) {
    KX_Dynamics_IndependentSystem* pxSystem = nullptr;
    KX_Dynamics_IndependentSystem::Slave* const pxSlot = FindSlaveOf(uMasterGUID, uSlaveGUID, pxSystem);
    if (pxSlot == nullptr) {
        return;
    }
    // Between updates the object already stands at its world placement with world velocities, so
    // clearing the flag is enough for the main update to take over.
    if (pxSlot->m_pxObject != nullptr) {
        pxSlot->m_pxObject->ClearFlags(Tavik_Dynamic_Object::FLAG_EXCLUDED_FROM_MAIN_UPDATE);
    }
    pxSlot->m_uGUID = KX_Dynamics_IndependentSystem::NO_GUID;
    pxSlot->m_pxObject = nullptr;
}

void KX_Dynamics::ForgetDynamicObject(const Tavik_Dynamic_Object* pxObject) {
    KX_Dynamics_IndependentSystem& xSystem = g_axIndependentSystems[0];
    if (pxObject == nullptr || !xSystem.IsInUse()) {
        return;
    }
    if (xSystem.m_pxMaster == pxObject) {
        // The riders' flags are written here, so a rider deleted earlier must already have been
        // removed or forgotten. The slots have to be walked before Free, as nothing reaches them
        // by GUID afterwards.
        for (KX_Dynamics_IndependentSystem::Slave& xSlave : xSystem.m_axSlaves) {
            if (xSlave.m_pxObject != nullptr) {
                xSlave.m_pxObject->ClearFlags(Tavik_Dynamic_Object::FLAG_EXCLUDED_FROM_MAIN_UPDATE);
            }
            xSlave.m_uGUID = KX_Dynamics_IndependentSystem::NO_GUID;
            xSlave.m_pxObject = nullptr;
        }
        xSystem.Free();
        return;
    }
    for (KX_Dynamics_IndependentSystem::Slave& xSlave : xSystem.m_axSlaves) {
        // Only the pointer is compared; the object's flag is left alone because that would mean
        // writing to it.
        if (xSlave.m_pxObject == pxObject) {
            xSlave.m_uGUID = KX_Dynamics_IndependentSystem::NO_GUID;
            xSlave.m_pxObject = nullptr;
        }
    }
}

void KX_Dynamics::TeleportRelativeToIndependentDynamicsSystem(uint32_t uMasterGUID, uint32_t uSlaveGUID,
                                                              const Tavik_Matrix_3x3& xRelativeOrientation,
                                                              const Tavik_Vector_3& xRelativePosition) {
    // A player who has left by message is no longer here: there is nothing to move.
    KX_Dynamics_IndependentSystem* pxSystem = nullptr;
    KX_Dynamics_IndependentSystem::Slave* const pxSlot = FindSlaveOf(uMasterGUID, uSlaveGUID, pxSystem);
    if (pxSlot == nullptr) {
        return;
    }
    // Only the placement changes. The object keeps its velocity, and the next update simulates on
    // from here.
    pxSlot->m_xRelativeOrientation = xRelativeOrientation;
    pxSlot->m_xRelativePosition = xRelativePosition;
    pxSystem->PlaceInWorld(*pxSlot);
}

const KX_Dynamics_IndependentSystem* KX_Dynamics::GetPosAndOriRelativeToIndependentDynamicsSystem(
    uint32_t uMasterGUID, uint32_t uSlaveGUID, const Tavik_Matrix_3x3** ppxOrientation,
    const Tavik_Vector_3** ppxPosition) {
    KX_Dynamics_IndependentSystem* pxSystem = nullptr;
    const KX_Dynamics_IndependentSystem::Slave* const pxSlot = FindSlaveOf(uMasterGUID, uSlaveGUID, pxSystem);
    // The outputs point into the slot itself, so they follow later updates and teleports and will
    // show another slave's placement once the slot is reused. A caller that needs a lasting value
    // must copy it.
    if (pxSlot == nullptr) {
        return nullptr;
    }
    if (ppxOrientation != nullptr) {
        *ppxOrientation = &pxSlot->m_xRelativeOrientation;
    }
    if (ppxPosition != nullptr) {
        *ppxPosition = &pxSlot->m_xRelativePosition;
    }
    return pxSystem;
}

void KX_Dynamics::GetIndependentDynamicsSystemPosAndOri(uint32_t uMasterGUID,
                                                        const Tavik_Matrix_3x3** ppxOrientation,
                                                        const Tavik_Vector_3** ppxPosition) {
    const KX_Dynamics_IndependentSystem* const pxSystem = FindSystem(uMasterGUID);
    // The outputs point into the master object when there is one, so they must not be kept beyond
    // its life. A system taken with a null master gives the identity and zero, just as an unknown
    // GUID does.
    const bool bMaster = pxSystem != nullptr && pxSystem->m_pxMaster != nullptr;
    if (ppxOrientation != nullptr) {
        *ppxOrientation = bMaster ? &pxSystem->m_pxMaster->GetOrientation() : &Tavik_Maths::IdentityMatrix3x3;
    }
    if (ppxPosition != nullptr) {
        *ppxPosition = bMaster ? &pxSystem->m_pxMaster->GetPosition() : &Tavik_Maths::ZeroVector3;
    }
}
