// The record by which anything that moves or collides lives in the dynamics system: a position, an
// orientation, a world-space box, the shape it collides with, a raw handle and a word of flags. Four
// kinds add what their movement needs; the dynamics system hands them out from one pool per kind.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Collision_Object;
class Tavik_Euler_3;

// The kind of a dynamic object; also its pool and the top byte of its raw handle.
enum TAVIK_DYNAMIC_BLOCK_TYPE : int32_t {
    TAVIK_DYNAMIC_BLOCK_DYNAMIC = 0,
    TAVIK_DYNAMIC_BLOCK_STATIC = 1,
    TAVIK_DYNAMIC_BLOCK_PUSHER = 2,
    TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL = 3,
    TAVIK_DYNAMIC_BLOCK_NUM_TYPES = 4,
};

class Tavik_Dynamic_Object {
public:
    // Bits of the flags word.
    static constexpr uint16_t FLAG_OWNER = 0x0001u;  // the owner's; initialisation keeps it
    // Cleared when a displacement starts and on coming to rest; set after a step up.
    static constexpr uint16_t FLAG_MOVING = 0x0002u;
    static constexpr uint16_t FLAG_GRAVITY = 0x0004u;
    // A static or externally controlled obstacle with this bit blocks only movers that have it too.
    static constexpr uint16_t FLAG_SELECTIVE_OBSTACLE = 0x0008u;
    // Moved by the independent system, skipped by the main update.
    static constexpr uint16_t FLAG_EXCLUDED_FROM_MAIN_UPDATE = 0x0010u;
    static constexpr uint16_t FLAG_OWNER_KEPT = 0x0020u;  // the owner's; survives a change of kind
    // Static and externally controlled objects only.
    static constexpr uint16_t FLAG_USE_ROTATED_BB = 0x0040u;
    static constexpr uint16_t FLAG_PER_POLY_COLLISION = 0x0080u;
    // A mover meets only the level, static objects and pushers; an obstacle is skipped by traversals.
    static constexpr uint16_t FLAG_IGNORE_OBJECTS = 0x0100u;
    static constexpr uint16_t FLAG_STEPPER = 0x0200u;
    static constexpr uint16_t FLAG_INACTIVE = 0x0400u;
    static constexpr uint16_t FLAG_HIT_WALL = 0x0800u;
    static constexpr uint16_t FLAG_ON_FLOOR = 0x1000u;
    static constexpr uint16_t FLAG_PREVIOUS_FLOOR_CONTACT = 0x2000u;
    static constexpr uint16_t FLAG_FLOOR_CONTACT = 0x4000u;
    // Collided during the last displacement; for a pusher, blocked during this update.
    static constexpr uint16_t FLAG_COLLIDED = 0x8000u;

    // Carried over when an owner swaps its object for one of another kind.
    static constexpr uint16_t FLAGS_KEPT_ON_KIND_CHANGE =
        FLAG_OWNER_KEPT | FLAG_IGNORE_OBJECTS | FLAG_STEPPER | FLAG_INACTIVE;

    static constexpr float EMPTY_BOX_MIN = 1.0e30f;
    static constexpr float EMPTY_BOX_MAX = -1.0e30f;
    static constexpr float DEFAULT_STEP_LENGTH = 0.3f;

    Tavik_Dynamic_Object() = default;
    Tavik_Dynamic_Object(const Tavik_Dynamic_Object&) = default;
    Tavik_Dynamic_Object& operator=(const Tavik_Dynamic_Object&) = default;

    // ---- Virtual operations, per kind.
    virtual const Tavik_Vector_3& GetDisplacement() const;
    virtual const Tavik_Vector_3& GetLinImpulse() const;
    virtual const Tavik_Vector_3& GetLinVelocity() const;
    virtual int32_t GetType() const = 0;
    virtual float GetElasticity() const { return 0.0f; }
    virtual float GetDistanceLeftToMove() const { return 0.0f; }
    virtual int32_t GetHandleToIgnore() const { return -1; }
    virtual void SetLinImpulse(const Tavik_Vector_3& /*xImpulse*/) {}
    virtual void SetLinVelocity(const Tavik_Vector_3& /*xVelocity*/) {}
    virtual void SetDisplacement(const Tavik_Vector_3& /*xDisplacement*/) {}
    virtual void SetElasticity(float /*fElasticity*/) {}
    virtual void SetDistanceLeftToMove(float /*fDistance*/) {}
    // Only static and externally controlled objects may hold these bits; other kinds clear them.
    virtual void SetUseRotatedBB(bool bUse);
    virtual void SetUsePerPolyCollision(bool bUse);
    virtual void SetHandleToIgnore(int32_t /*iRawHandle*/) {}
    virtual void ResetMovement() {}
    virtual ~Tavik_Dynamic_Object() = default;
    // Puts the object in its initial state (the pools call it on every object they hand out).
    virtual void Initialise() = 0;

    // ---- Non-virtual operations.

    // The base part of every kind's Initialise: position zero, identity, empty box, step length 0.3,
    // the default box as shape, flags 0x0004 (plus the kept 0x0001), the game's ignore mask.
    void InitialiseBase();
    // Null is ignored; otherwise stores the shape and recomputes the box.
    void SetCollisionObject(const Tavik_Collision_Object* pxCollisionObject);
    // Recomputes the step length and the world box from the shape, the orientation (with 0x0040) and
    // the position. Nothing happens without a shape.
    void RecalculateAABB();
    // Moves the object and shifts its box by the same offset (the box is not recomputed).
    void SetPosition(const Tavik_Vector_3& xPosition);
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    // Shifts position and box together.
    void MoveBy(const Tavik_Vector_3& xOffset) { SetPosition(m_xPosition + xOffset); }
    // Stores the orientation; the box follows only with 0x0040.
    void SetOrientation(const Tavik_Matrix_3x3& xOrientation);
    void SetOrientationFromEuler(const Tavik_Euler_3& xAngles);
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    // -1 stays -1; any other handle is stored with GetType() in the top 8 bits.
    void SetRawHandle(int32_t iHandle);
    int32_t GetRawHandle() const { return m_iRawHandle; }
    // The pool handle without the kind byte (-1 for none).
    int32_t GetPoolHandle() const { return m_iRawHandle == -1 ? -1 : (m_iRawHandle & 0x00FFFFFF); }
    // Sets or clears 0x1000, 0x2000 and 0x4000 together.
    void SetAllInContactWithFloorFlags(bool bInContact);
    bool IsExcludedFromMainUpdate() const { return (m_uFlags & FLAG_EXCLUDED_FROM_MAIN_UPDATE) != 0; }

    const Tavik_Bounding_Box& GetBoundingBox() const { return m_xBoundingBox; }
    // For the sweep, which moves the box along with the position by itself.
    void SetBoundingBox(const Tavik_Bounding_Box& xBox) { m_xBoundingBox = xBox; }
    float GetStepLength() const { return m_fStepLength; }
    const Tavik_Collision_Object* GetCollisionObject() const { return m_pxCollisionObject; }

    uint16_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint16_t uFlags) { m_uFlags = uFlags; }
    bool HasFlags(uint16_t uFlags) const { return (m_uFlags & uFlags) != 0; }
    void AddFlags(uint16_t uFlags) { m_uFlags = static_cast<uint16_t>(m_uFlags | uFlags); }
    void ClearFlags(uint16_t uFlags) { m_uFlags = static_cast<uint16_t>(m_uFlags & ~uFlags); }
    void SetFlagsTo(uint16_t uFlags, bool bSet) { bSet ? AddFlags(uFlags) : ClearFlags(uFlags); }

    uint16_t GetIgnorePolyFlags() const { return m_uIgnorePolyFlags; }
    void SetIgnorePolyFlags(uint16_t uFlags) { m_uIgnorePolyFlags = uFlags; }

    // The game's choice of the level polygon flags dynamic objects leave out by default.
    static uint16_t Project_GetDefaultIgnorePolyFlags();

protected:
    int32_t m_iRawHandle = -1;
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Bounding_Box m_xBoundingBox{EMPTY_BOX_MIN, EMPTY_BOX_MAX, EMPTY_BOX_MIN,
                                      EMPTY_BOX_MAX, EMPTY_BOX_MIN, EMPTY_BOX_MAX};
    float m_fStepLength = DEFAULT_STEP_LENGTH;
    const Tavik_Collision_Object* m_pxCollisionObject = nullptr;
    uint16_t m_uFlags = 0;
    uint16_t m_uIgnorePolyFlags = 0;
};

// Moved by its owner's velocity and impulse and by gravity, swept against the world.
class Tavik_Dynamic_DynamicObject : public Tavik_Dynamic_Object {
public:
    const Tavik_Vector_3& GetDisplacement() const override { return m_xDisplacement; }
    const Tavik_Vector_3& GetLinImpulse() const override { return m_xLinImpulse; }
    const Tavik_Vector_3& GetLinVelocity() const override { return m_xLinVelocity; }
    int32_t GetType() const override { return TAVIK_DYNAMIC_BLOCK_DYNAMIC; }
    float GetElasticity() const override { return m_fElasticity; }
    float GetDistanceLeftToMove() const override { return m_fDistanceLeftToMove; }
    int32_t GetHandleToIgnore() const override { return m_iHandleToIgnore; }
    void SetLinImpulse(const Tavik_Vector_3& xImpulse) override { m_xLinImpulse = xImpulse; }
    void SetLinVelocity(const Tavik_Vector_3& xVelocity) override { m_xLinVelocity = xVelocity; }
    void SetDisplacement(const Tavik_Vector_3& xDisplacement) override { m_xDisplacement = xDisplacement; }
    void SetElasticity(float fElasticity) override { m_fElasticity = fElasticity; }
    void SetDistanceLeftToMove(float fDistance) override { m_fDistanceLeftToMove = fDistance; }
    void SetUseRotatedBB(bool bUse) override;
    void SetUsePerPolyCollision(bool bUse) override;
    void SetHandleToIgnore(int32_t iRawHandle) override { m_iHandleToIgnore = iRawHandle; }
    void ResetMovement() override;
    void Initialise() override;
    // Sets up a stand-in that belongs to no pool: the shape at a position, passing through the object
    // with that raw handle (-1: none).
    void InitialiseProbe(const Tavik_Vector_3& xPosition, const Tavik_Collision_Object* pxShape,
                         int32_t iHandleToIgnore = -1);

    const Tavik_Vector_3& GetCollisionNormal() const { return m_xCollisionNormal; }
    void SetCollisionNormal(const Tavik_Vector_3& xNormal) { m_xCollisionNormal = xNormal; }

protected:
    Tavik_Vector_3 m_xLinVelocity;
    Tavik_Vector_3 m_xLinImpulse;
    Tavik_Vector_3 m_xCollisionNormal;
    Tavik_Vector_3 m_xDisplacement;
    float m_fDistanceLeftToMove = 0.0f;
    float m_fElasticity = 0.0f;
    int32_t m_iHandleToIgnore = -1;
};

// Never moves once play has started: level furniture. The dynamics system keeps a tree over them.
class Tavik_Dynamic_StaticObject : public Tavik_Dynamic_Object {
public:
    int32_t GetType() const override { return TAVIK_DYNAMIC_BLOCK_STATIC; }
    void Initialise() override;
};

// Doors and lifts: moved by their velocity at every update (not scaled by time), pushing and carrying
// what they touch.
class Tavik_Dynamic_PusherObject : public Tavik_Dynamic_Object {
public:
    const Tavik_Vector_3& GetLinVelocity() const override { return m_xLinVelocity; }
    int32_t GetType() const override { return TAVIK_DYNAMIC_BLOCK_PUSHER; }
    void SetLinVelocity(const Tavik_Vector_3& xVelocity) override { m_xLinVelocity = xVelocity; }
    void SetUseRotatedBB(bool bUse) override;
    void SetUsePerPolyCollision(bool bUse) override;
    void ResetMovement() override { m_xLinVelocity = Tavik_Vector_3(); }
    void Initialise() override;

protected:
    Tavik_Vector_3 m_xLinVelocity;
};

// Placed by its owner each frame (turrets, vehicles); an obstacle to movers, never swept itself.
class Tavik_Dynamic_ExternalControlObject : public Tavik_Dynamic_Object {
public:
    int32_t GetType() const override { return TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL; }
    void Initialise() override;
};
