// The server half of every game object that can be hit: the hittable mix-in that the damage service
// looks objects up through, and the physical object that adds the game's damage road, burning and the
// spread of fire, falling damage, riding on a parent (rigidly or in the independent dynamics system),
// teleporting and the relay of the clients' impact reports to the engine's server physical object.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class KX_DamageBlock;
class Tavik_Chunk_Stream;
struct KX_Msg_Damage;
struct Tavik_Message;
class KX_ServerEntity_PhysicalObject;

// Everything the damage service may hit. Some hittable entities have no body at all.
class KX_ServerEntity_HittableObject : public virtual Tavik_Entity_Server {
public:
    // Joins s_xList under the GUID the most derived class gave the entity-server part.
    KX_ServerEntity_HittableObject();
    ~KX_ServerEntity_HittableObject() override;

    // The block added to each positive damage component aimed at this object; null for none.
    virtual const KX_DamageBlock* GetResistance() const = 0;
    // The object as one with a body, or null: asked on every look-up of a target by GUID, where a cast
    // across the virtual bases would compare type names.
    virtual KX_ServerEntity_PhysicalObject* AsPhysicalObject() { return nullptr; }
    virtual const KX_ServerEntity_PhysicalObject* AsPhysicalObject() const { return nullptr; }

    // The head position of the client half of the same GUID (this process runs both halves); `out` is
    // left as it was when there is no live client half.
    void GetHeadPosition(Tavik_Vector_3& out) const;

    static Tavik_Hashed_List<KX_ServerEntity_HittableObject> s_xList;
};

// The 28-byte teleport message from a server object to its own client half: the orientation as three
// Euler angles (the client rebuilds the matrix), the position and a flag byte (bit 7 clear), padded.
struct KX_Msg_Teleport : Tavik_Payload<KX_Msg_Teleport, 0x804E, 28> {
    // Bit 0x80 of the flags: the teleported lands crouched.
    static constexpr uint8_t kFlagCrouched = 0x80;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xEuler, m_xPosition, m_ucFlags);
        archive.Pad(3);
    }

    Tavik_Vector_3 m_xEuler;
    Tavik_Vector_3 m_xPosition;
    uint8_t m_ucFlags = 0;
};

// The 20-byte impact report a shooting client sends to the hit object: the effect, the hit position in
// the object's frame and the shot direction and surface normal packed to 16 bits each.
struct KX_Msg_ImpactReport : Tavik_Payload<KX_Msg_ImpactReport, 0x8052, 20> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uEffect, m_xRelativePosition, m_usDirection, m_usNormal);
    }

    uint32_t m_uEffect = 0;
    Tavik_Vector_3 m_xRelativePosition;
    uint16_t m_usDirection = 0;
    uint16_t m_usNormal = 0;
};

// The server's relay of a report to the other clients: the report and the hit object's GUID.
struct KX_Msg_ImpactRelay : Tavik_Payload<KX_Msg_ImpactRelay, 0x8053, 24> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xReport, m_uObjectGuid); }

    KX_Msg_ImpactReport m_xReport;
    uint32_t m_uObjectGuid = 999;
};

// The game physical object's part of level and save data. Version 7: the saved object flags with two
// record flags, then the fire while it burns and the link to a parent while it has one. Version 6: four
// unused words, the link to a parent, then the flags.
struct KX_PhysicalObject_Record {
    static constexpr uint32_t kVersion = 7;
    static constexpr uint32_t kOldVersion = 6;
    static constexpr uint32_t kOldUnusedBytes = 16;
    static constexpr uint32_t SAVE_FLAG_BURNING = 0x20000000u;
    static constexpr uint32_t SAVE_FLAG_PARENT = 0x10000000u;

    // Present while the object burns.
    struct Fire {
        template <class Archive> void Fields(Archive& archive) { archive(m_fSpreadTimer, m_fTimeLeft, m_uInstigator); }

        float m_fSpreadTimer = 0.0f;
        float m_fTimeLeft = 0.0f;
        uint32_t m_uInstigator = 999;
    };
    // Present while the object hangs on a parent: where it sits in the parent's frame.
    struct Parent {
        template <class Archive> void Fields(Archive& archive) { archive(m_uGuid, m_xPosition, m_xOrientation); }

        uint32_t m_uGuid = 999;
        Tavik_Vector_3 m_xPosition;
        Tavik_Matrix_3x3 m_xOrientation;
    };

    uint32_t m_uSaveFlags = 0;
    Fire m_xFire;
    Parent m_xParent;

    template <class Archive>
    void Fields(Archive& archive) {
        if (archive.GetVersion() == kOldVersion) {
            archive.Pad(kOldUnusedBytes);
            archive(m_xParent, m_uSaveFlags);
            return;
        }
        archive(m_uSaveFlags);
        if ((m_uSaveFlags & SAVE_FLAG_BURNING) != 0) {
            archive(m_xFire);
        }
        if ((m_uSaveFlags & SAVE_FLAG_PARENT) != 0) {
            archive(m_xParent);
        }
    }
};

class KX_ServerEntity_PhysicalObject : public KX_ServerEntity_HittableObject,
                                       public virtual Tavik_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kMessageDamage = 0x804C;
    static constexpr uint16_t kMessageKill = 0x8001;
    static constexpr uint16_t kMessageImpactReport = KX_Msg_ImpactReport::kMessageID;
    static constexpr uint16_t kMessageImpactRelay = KX_Msg_ImpactRelay::kMessageID;
    static constexpr uint16_t kMessageTeleport = KX_Msg_Teleport::kMessageID;

    // Object flags: bit 31 is carried through saves for subclasses; bit 30 keeps damage from pushing.
    static constexpr uint32_t OBJECT_FLAG_SAVED = 0x80000000u;
    static constexpr uint32_t OBJECT_FLAG_NO_PUSH = 0x40000000u;
    // Engine physical-object flags this class owns.
    static constexpr uint32_t FLAG_ATTACHED = 0x10000;
    static constexpr uint32_t FLAG_PARENT_RELATIVE = 0x20000;

    // Save-flag bits of this class's record.
    static constexpr uint32_t SAVE_FLAG_BURNING = KX_PhysicalObject_Record::SAVE_FLAG_BURNING;
    static constexpr uint32_t SAVE_FLAG_PARENT = KX_PhysicalObject_Record::SAVE_FLAG_PARENT;
    static constexpr uint32_t kChunkVersion = KX_PhysicalObject_Record::kVersion;
    static constexpr uint32_t kOldChunkVersion = KX_PhysicalObject_Record::kOldVersion;

    static constexpr float kStartHealth = 100.0f;
    static constexpr float kFireSpreadInterval = 2.0f;
    static constexpr float kFireSpreadSquaredRange = 1.0f;
    static constexpr float kMinimumFallingDamage = 2.0f;
    // Damage flags of the damage message that this class reads.
    static constexpr uint32_t DAMAGE_FLAG_PUSH = 0x1;
    static constexpr uint32_t DAMAGE_FLAG_BURNING = 0x2;
    static constexpr uint32_t DAMAGE_FLAG_KILL = 0x10;

    // Health 100 and both registries. The most derived class names the engine bases.
    KX_ServerEntity_PhysicalObject();
    ~KX_ServerEntity_PhysicalObject() override;

    const KX_DamageBlock* GetResistance() const override;
    KX_ServerEntity_PhysicalObject* AsPhysicalObject() override { return this; }
    const KX_ServerEntity_PhysicalObject* AsPhysicalObject() const override { return this; }
    // Burning, the engine update, the vertical impulse record, then following a rigid parent.
    void Update() override;
    // 0x804C damage, 0x8001 kill, 0x8052 impact report; the rest to the engine physical object.
    bool HandleMessage(const Tavik_Message* message) override;
    // Rigid attachment to a registered physical object; false (attachment cleared) when there is none.
    virtual bool AttachToObject(uint32_t parentGuid);
    virtual void UseParentRelativeDynamics(uint32_t parentGuid, const Tavik_Matrix_3x3& relativeOrientation,
                                           const Tavik_Vector_3& relativePosition);
    virtual void StopUsingParentRelativeDynamics();
    // Once only: kill statistics (when the message names an attacker), destruction messages, health 0.
    virtual void MakeDeadByMessage(const KX_Msg_Damage* message);
    void MakeDead() override;
    virtual void TakeDamageByMessage(const KX_Msg_Damage* message);
    // Amounts below 2.0 do nothing; the rest goes through the damage service as falling damage.
    virtual void TakeFallingDamage(float amount);
    // This class's record (8, + 12 burning, + 52 with a parent) and the engine's after it.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    virtual uint32_t GetParentEntity() const { return m_uParentEntity; }
    virtual bool ShouldDieFromFire() const { return true; }
    virtual void StopBeingOnFire(bool fireBurntOut);
    // Moves the object at once and tells its client half (0x804E).
    virtual void TeleportTo(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);
    virtual void UpdateFire();
    // Versions 7 and 6 of this class's record, then the engine's. False (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same record from the loader's stream, for derived constructors.
    bool ReadLevelData(Tavik_Chunk_Stream& data);

    bool IsBurning() const { return m_fBurnTimeLeft > 0.0f; }
    uint32_t GetObjectFlags() const { return m_uObjectFlags; }
    void SetObjectFlags(uint32_t flags) { m_uObjectFlags = flags; }
    float GetFireSpreadTimer() const { return m_fFireSpreadTimer; }
    float GetBurnTimeLeft() const { return m_fBurnTimeLeft; }
    uint32_t GetFireInstigator() const { return m_uFireInstigator; }
    // Takes over a fire as it burns elsewhere (the hologram's body and its player hand it between them).
    void SetFireState(float spreadTimer, float timeLeft, uint32_t instigator) {
        m_fFireSpreadTimer = spreadTimer;
        m_fBurnTimeLeft = timeLeft;
        m_uFireInstigator = instigator;
    }
    float GetLastVerticalImpulse() const { return m_fLastVerticalImpulse; }
    const Tavik_Vector_3& GetRelativePosition() const { return m_xRelativePosition; }
    const Tavik_Matrix_3x3& GetRelativeOrientation() const { return m_xRelativeOrientation; }

    // Whether a running kill move has this GUID as one of its two participants.
    static bool IsInKillMove(uint32_t guid);

    static float s_fFallingDamageThreshold;
    static float s_fFallingDamageScale;
    static bool s_bIsKillMoveParticipant;
    static Tavik_Hashed_List<KX_ServerEntity_PhysicalObject> s_xList;

protected:
    uint32_t m_uObjectFlags = 0;
    float m_fFireSpreadTimer = 0.0f;
    float m_fBurnTimeLeft = 0.0f;
    uint32_t m_uFireInstigator = 999;
    float m_fLastVerticalImpulse = 0.0f;
    uint32_t m_uParentEntity = 999;
    Tavik_Vector_3 m_xRelativePosition;
    Tavik_Matrix_3x3 m_xRelativeOrientation;

private:
    template <class Cursor>
    bool ReadPart(Cursor& cursor);
    // This object's record as it stands (version 7).
    KX_PhysicalObject_Record MakeRecord() const;
    void SetOnFire(uint32_t instigator);
    void SpreadFire();
};
