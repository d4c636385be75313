// A prop placed in a level, client half: it follows the prop's 72-byte update (message 84), answers the
// weapons' auto-target questions from the markers on its model, counts as hostile when explosive, and
// throws its shape's fragments when it dies. Made by the client factory from the first update; also the
// base of corpses, shields, jigsaw objects, usable static objects and the game's lights.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ClientEntity_PhysicsObject.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
struct Tavik_Message;

class KX_ClientEntity_StaticObject : public virtual KX_ClientEntity_PhysicalObject,
                                     public virtual Tavik_ClientEntity_PhysicsObject {
public:
    static constexpr uint16_t kClassification = 7;
    // Physical-object flags of the update that this class reads.
    static constexpr uint32_t FLAG_ATTACHED = 0x10000;
    static constexpr uint32_t FLAG_EXPLOSIVE = 0x40000;
    static constexpr uint32_t FLAG_AUTO_TARGET = 0x80000;

    // Takes the GUID the entity system holds for it. Without interpolation the interpolator is deleted,
    // so that updates place the object directly.
    explicit KX_ClientEntity_StaticObject(bool interpolate);
    // Off the weapons' auto-target list and out of its registry.
    ~KX_ClientEntity_StaticObject() override;

    // Builds a client static object without interpolation and hands it the message; null without a
    // message or memory.
    static KX_ClientEntity_StaticObject* Create(const Tavik_Message* message);

    // Client-only level data: a version word, one more word above version 0, the engine client record,
    // then the game physical object's. False (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The engine physics object's update, then the entity's.
    void Update() override;
    // A 72-byte update 84 first takes the markers, the auto-target list and the explosive flag; then
    // every message goes to the engine physics object and, unhandled, to the game physical object.
    // A prop left without shape or skin and dead destroys itself. A short 84 is taken as no update.
    bool HandleMessage(const Tavik_Message* message) override;
    // An explosive prop counts as hostile to the targeting code.
    bool IsHostile(uint32_t otherGuid) const override;
    bool IsExplosive() const override { return m_bExplosive; }
    // Marker index 0 or 1 at its world location when the model has it; otherwise the object's
    // reference point, else the centre of its shape's box.
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    // The markers that are set, at least 1.
    uint32_t GetNumAutoTargetPositions() const override;
    // Throws the shape's fragments, then the engine's death (its destroyed sound).
    void MakeDead() override;

    uint32_t GetAutoTargetMarker(uint32_t index) const { return index < 2 ? m_auAutoTargetMarkers[index] : 0u; }

    static Tavik_Hashed_List<KX_ClientEntity_StaticObject> s_xList;

protected:
    // What an update's physical-object flags mean to a prop: placed by this update, smooth movement once
    // it rides something, on or off the auto-target list, explosive or not.
    void ApplyPhysicalFlags(uint32_t flags);
    // A prop left without shape or skin and dead destroys itself.
    void DestroyIfEmptyAndDead();

    uint32_t m_auAutoTargetMarkers[2] = {0, 0};
    bool m_bExplosive = false;
    // Whether this object put itself on the weapons' auto-target list.
    bool m_bOnTargetList = false;

private:
    // The static object's own share of an update 84; false when the payload is short.
    bool ApplyStaticUpdate(const Tavik_Message& message);
};
