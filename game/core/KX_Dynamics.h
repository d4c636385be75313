// The game's front of the dynamics system, and its one independent dynamics system: a moving master
// object (a vehicle driven along its track) carrying up to four slave objects (the player and physical
// objects riding on it). Each frame the slaves are simulated in the master's own frame, against its
// shape held still at the origin and against each other, and then placed back into the world by the
// master's current placement, so they ride on it however it moves and still walk, fall and collide.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Dynamic_Object;
class Tavik_Dynamic_DynamicObject;
struct Tavik_Collision_Poly;

class KX_Dynamics_IndependentSystem {
public:
    static constexpr uint32_t NO_GUID = 999;
    static constexpr int32_t MAX_SLAVES = 4;

    struct Slave {
        uint32_t m_uGUID = NO_GUID;
        Tavik_Dynamic_Object* m_pxObject = nullptr;  // not owned
        // The slave's placement in the master's frame.
        Tavik_Matrix_3x3 m_xRelativeOrientation;
        Tavik_Vector_3 m_xRelativePosition;
    };

    bool IsInUse() const { return m_uMasterGUID != NO_GUID; }
    // Takes the system for a master: every slot free.
    void Take(uint32_t uMasterGUID, Tavik_Dynamic_Object* pxMaster);
    // Frees the system; the slaves' objects are left as they are.
    void Free();
    // The slot holding the GUID, or null (999 finds nothing).
    Slave* FindSlave(uint32_t uSlaveGUID);
    // The first free slot, or null when four slaves ride.
    Slave* FindFreeSlot();
    // Puts a slave at its world placement from its relative one (orientation first, then position).
    void PlaceInWorld(const Slave& xSlave) const;

    // Simulates the slaves in the master's frame and puts them back into the world.
    void Update();

    // The find callbacks installed while the system updates. Objects: the candidate lists are not
    // used. Polygons: the master's own polygons at the origin, then (unless the mover ignores
    // objects) the box faces of every other slave at its relative placement; returns the number
    // written, at most uCapacity.
    static void FindCollisionObjCallback(const Tavik_Dynamic_DynamicObject* pxMover, const Tavik_Bounding_Box& xBox);
    static uint32_t FindCollisionPolyCallback(const Tavik_Dynamic_DynamicObject* pxMover,
                                              const Tavik_Bounding_Box& xBox, Tavik_Collision_Poly* pxArray,
                                              uint32_t uCapacity);

    uint32_t m_uMasterGUID = NO_GUID;
    Tavik_Dynamic_Object* m_pxMaster = nullptr;  // not owned
    Slave m_axSlaves[MAX_SLAVES];

    // The system being updated (null otherwise) and the slave being simulated (999 otherwise).
    static KX_Dynamics_IndependentSystem* s_pxCurSystem;
    static uint32_t s_uCurSlaveGUID;
};

class KX_Dynamics {
public:
    static void Initialise();
    // Frees the independent system.
    static void Shutdown();
    // The frame's dynamics step: the independent system when in use, then the engine's dynamics.
    static void Update();

    // Takes the independent system for the master when it is free; nothing when it is in use.
    static void AddIndependentDynamicsSystem(uint32_t uMasterGUID, Tavik_Dynamic_Object* pxMaster);
    // Frees the system when the master GUID matches (the slaves keep their 0x0010 bits: owners remove
    // them first).
    static void DeleteIndependentDynamicsSystem(uint32_t uMasterGUID);
    // Adds a slave at a relative placement, puts it there in the world and takes it out of the main
    // update. A slave already in the system gets the new placement. With all four slots held by others
    // nothing happens: players join and leave by message, so a fifth rider must not take anyone's place.
    static void InsertIntoIndependentDynamicsSystem(uint32_t uMasterGUID, uint32_t uSlaveGUID,
                                                    Tavik_Dynamic_Object* pxSlave,
                                                    const Tavik_Matrix_3x3& xRelativeOrientation,
                                                    const Tavik_Vector_3& xRelativePosition);
    // Gives the slave back to the main update and frees its slot.
    static void RemoveFromIndependentDynamicsSystem(uint32_t uMasterGUID, uint32_t uSlaveGUID);
    // An object is going with its entity (a script or level data may delete a vehicle or a rider at
    // any time): the system keeps no pointer to it. As its master the system is freed and the riders go
    // back to the main update; as a slave its slot is freed. The object itself is never touched: it may
    // already be gone.
    static void ForgetDynamicObject(const Tavik_Dynamic_Object* pxObject);
    // A new relative placement for a slave of the system, applied at once; nothing for any other GUID.
    static void TeleportRelativeToIndependentDynamicsSystem(uint32_t uMasterGUID, uint32_t uSlaveGUID,
                                                            const Tavik_Matrix_3x3& xRelativeOrientation,
                                                            const Tavik_Vector_3& xRelativePosition);
    // Points the outputs at the slave's stored relative placement and returns the system; null (outputs
    // untouched) when the master or the slave is not found.
    static const KX_Dynamics_IndependentSystem* GetPosAndOriRelativeToIndependentDynamicsSystem(
        uint32_t uMasterGUID, uint32_t uSlaveGUID, const Tavik_Matrix_3x3** ppxOrientation,
        const Tavik_Vector_3** ppxPosition);
    // The master's placement when the GUID is the master's, else the identity and the zero vector.
    static void GetIndependentDynamicsSystemPosAndOri(uint32_t uMasterGUID, const Tavik_Matrix_3x3** ppxOrientation,
                                                      const Tavik_Vector_3** ppxPosition);

    // There is one independent system.
    static KX_Dynamics_IndependentSystem g_axIndependentSystems[1];
};
