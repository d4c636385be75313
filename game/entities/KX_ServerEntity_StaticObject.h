// A prop placed in a level, server half: a game physical object on the engine's physics object with
// health, a shape or skinned model, optional destructibility (an explosion when it dies), up to two
// auto-target markers on its model, and riding on a parent. On death it takes its destroyed shape or,
// without one, vanishes on both halves. It is also the base of corpses, shields, jigsaw objects, usable
// static objects and the game's lights.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_PhysicsObject.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_DamageBlock.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/entities/KX_StaticObject_DestructibilityData.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;
struct Tavik_Message;

class KX_ServerEntity_StaticObject : public virtual KX_ServerEntity_PhysicalObject,
                                     public virtual Tavik_ServerEntity_PhysicsObject {
public:
    static constexpr uint16_t kClassification = 7;

    // Static flags.
    static constexpr uint32_t STATIC_FLAG_DESTRUCTIBLE = 0x80000000u;
    static constexpr uint32_t STATIC_FLAG_NO_COLLISION_ON_LOAD = 0x40000000u;  // consumed while loading
    static constexpr uint32_t STATIC_FLAG_MARKERS = 0x20000000u;

    static constexpr uint32_t kChunkVersion = 3;
    static constexpr uint32_t kDestructibilityVersion = 2;
    // Version and flags; the destructibility version and data; the two markers.
    static constexpr uint32_t kFixedChunkBytes = 8;
    static constexpr uint32_t kDestructibilityChunkBytes = 44;
    static constexpr uint32_t kMarkerChunkBytes = 8;

    static constexpr uint32_t kExplosionEffect = 0xDCC6244Bu;
    static constexpr uint32_t kExplosionEffectFlags = 15;
    // The body flag that keeps a body from colliding.
    static constexpr uint32_t kBodyNonColliding = 0x400;

    // withDynamics asks the physics object for a static dynamics block. The object has no
    // destructibility data and no markers until its data gives them.
    KX_ServerEntity_StaticObject(uint32_t guid, bool withDynamics = true);
    ~KX_ServerEntity_StaticObject() override;

    // The game physical object's.
    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    // The physical object's attachment; the engine's static flag is cleared while attached (so the
    // object keeps its clients told while it moves) and set again when the attachment fails.
    bool AttachToObject(uint32_t parentGuid) override;
    uint32_t GetChunkBufferSize() override;
    // Collision from the shape (box index -1), marker bit from the markers, then version 3.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The physical object's death, then the destroyed shape or vanishing, the explosion when the data
    // asks for one, and a forced update.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    // Versions 0 to 3 of the static part, the engine physics record, then the game physical object's
    // record. False (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same record from the level loader's stream. False (stream in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);
    // Message 84 (72 bytes): once, then only when forced or while a parent moves it or while an
    // external network needs the heartbeat. The sent mark is set only after a successful send.
    void MakeClientUpdateMessage() override;
    // Fire never counts against a prop.
    const KX_DamageBlock* GetResistance() const override;

    // ---- State ---------------------------------------------------------------------------------------------
    uint32_t GetStaticFlags() const { return m_uStaticFlags; }
    const KX_StaticObject_DestructibilityData* GetDestructibilityData() const { return m_pxDestructibilityData; }
    // Replaces the data (a copy is kept; null removes it); false when no memory could be had.
    bool SetDestructibilityData(const KX_StaticObject_DestructibilityData* data);
    uint32_t GetAutoTargetMarker(uint32_t index) const { return index < 2 ? m_auAutoTargetMarkers[index] : 0u; }
    void SetAutoTargetMarker(uint32_t index, uint32_t markerHash);

    // Built in place for other kinds (corpses, shields), which take those kinds' types.
    void SetEntityClassification(uint16_t classification) { m_usClassification = classification; }
    bool GetNoCollisionsFlag() const { return (m_uPhysicalObjectFlags & FLAG_NO_COLLISIONS) != 0; }
    using Tavik_ServerEntity_PhysicalObject::SetNoCollisionsFlag;

    static KX_DamageBlock s_xStaticResistanceBlock;
    static Tavik_Hashed_List<KX_ServerEntity_StaticObject> s_xList;

protected:
    // The static part alone (items before the engine physics record), for derived records.
    template <class Cursor>
    bool ReadStaticPart(Cursor& cursor);
    bool WriteStaticPart(Tavik_DataWriter& writer);
    uint32_t GetStaticPartSize() const;
    // Fix-ups after a read: collisions off when the data asked, engine static flag cleared with a parent.
    void ApplyLoadedFlags();
    // The centre of the explosion: the model box's centre in the world, else the position.
    Tavik_Vector_3 GetExplosionCentre() const;
    // Once its death has been sent, a dead prop with nothing left to show (no model, or a skinned one
    // that has no destroyed form) goes: its client half destroys itself on that update.
    void DestroyIfDeadAndBare() {
        if (GetHealth() <= 0.0f && (m_uShapeHash == 0 || m_uSkinHash != 0)) {
            SetAsDestroyed();
        }
    }

    KX_StaticObject_DestructibilityData* m_pxDestructibilityData = nullptr;
    uint32_t m_uStaticFlags = 0;
    uint32_t m_auAutoTargetMarkers[2] = {0, 0};
};
