// The authoritative server half of every object with a body in the world (props, doors, projectiles,
// actors, lights that can be shot out). It owns the object's dynamic object, health, model (a shape, or
// a skin with an animation), physical-object flags, the navigation links it blocks, an optional link
// to a parent object and the texture-animation settings clients show; it reads its part of level and
// save data and fills the physical-object part of the update messages derived classes send.
//
// Derived classes allocate the dynamic object and replace the message handler, update or chunk
// operations rather than extend them; they reach this class's behaviour by calling it by name.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_Dynamic_Object.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_Shape;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;
struct Tavik_Message_PhysicalObject_ClientUpdate;

// The fixed 76-byte record of a physical object in level data, quick saves and the save stream: where it
// is, what it shows and plays, its flags and how many blocked navigation links follow the record. Version
// 11 carries 12 more bytes before the animation end, which only versions 14 on carry.
struct Tavik_PhysicalObject_Record {
    static constexpr uint32_t kVersion11ExtraBytes = 12;
    static constexpr uint32_t kFirstVersionWithEnd = 14;

    Tavik_Vector_3 m_xPosition;
    Tavik_Quat m_xRotation;
    float m_fHealth = 0.0f;
    uint32_t m_uShapeHash = 0;
    uint32_t m_uSkinHash = 0;
    uint32_t m_uAnimationHash = 0;
    uint32_t m_uSecondAnimationWord = 0;
    int32_t m_iAnimationFlags = 0;
    int32_t m_iBBIndex = 0;
    uint32_t m_uDamageable = 0;
    uint32_t m_uPhysicalObjectFlags = 0;
    float m_fAnimationTime = 0.0f;
    int16_t m_sTextureAnimationSpeed = 100;
    uint8_t m_ucTextureAnimationSequence = 0;
    uint8_t m_ucBlockedLinkCount = 0;
    float m_fAnimationEndPosition = 1.0f;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_xRotation, m_fHealth, m_uShapeHash, m_uSkinHash, m_uAnimationHash,
                m_uSecondAnimationWord, m_iAnimationFlags, m_iBBIndex, m_uDamageable, m_uPhysicalObjectFlags,
                m_fAnimationTime, m_sTextureAnimationSpeed, m_ucTextureAnimationSequence, m_ucBlockedLinkCount);
        if (archive.GetVersion() == 11) {
            archive.Pad(kVersion11ExtraBytes);
        }
        if (archive.GetVersion() >= kFirstVersionWithEnd) {
            archive(m_fAnimationEndPosition);
        }
    }
};

class Tavik_ServerEntity_PhysicalObject : public virtual Tavik_Entity_Server {
public:
    // Physical-object flags. Bits not named here are carried, saved and sent unchanged.
    static constexpr uint32_t FLAG_PHYSICS = 0x1;              // clients: shape-instance flag 0x2
    static constexpr uint32_t FLAG_STATIC = 0x2;               // sends / takes its position once
    static constexpr uint32_t FLAG_NO_COLLISIONS = 0x4;        // no collisions, links released
    static constexpr uint32_t FLAG_REMOVED = 0x10;             // no collision object, no model, no LOS
    static constexpr uint32_t FLAG_IGNORE_MODULES = 0x20;      // clients: shape-instance flag 0x40
    static constexpr uint32_t FLAG_INVISIBLE = 0x40;           // messages 27 and 28
    static constexpr uint32_t FLAG_NO_COLLISION_OBJECT = 0x80; // no collision object; clients drop the model
    static constexpr uint32_t FLAG_FLAT_GREY = 0x100;          // clients: shape-instance flag 0x80
    static constexpr uint32_t FLAG_BLOCKS_LINKS = 0x200;       // blocks the listed navigation links
    static constexpr uint32_t FLAG_SKINNED = 0x400;            // always equals (skin hash != 0)
    static constexpr uint32_t FLAG_ROOT_MOTION = 0x800;        // clients: shape-instance flag 0x200
    static constexpr uint32_t FLAG_NO_LINE_OF_SIGHT = 0x1000;  // line-of-sight tests pass through

    // The level-data part as this class writes it; 9 to 14 are read too.
    static constexpr uint32_t kPartVersion = 15;
    static constexpr uint32_t kRecordSize = 76;
    static constexpr uint32_t kBlockedLinkBytes = 4;
    static constexpr uint32_t kMaxBlockedLinks = 255;
    static constexpr uint16_t kEventDestroyed = 3;
    // Objects of this classification keep the collision object they were given.
    static constexpr uint16_t kClassificationOwnCollision = 6;

    // One navigation connection the object blocks.
    struct BlockedLink {
        template <class Archive> void Fields(Archive& archive) { archive(m_usWaypoint, m_usLink); }

        uint16_t m_usWaypoint;
        uint16_t m_usLink;
    };

    // Defaults and joins s_xList. The most derived class gives the entity-server part its GUID.
    explicit Tavik_ServerEntity_PhysicalObject(int32_t bbIndex);
    // Leaves s_xList, releases the dynamic object and every blocked link.
    ~Tavik_ServerEntity_PhysicalObject() override;

    // ---- Replaceable operations --------------------------------------------------------------------------
    // release: every listed link freed; otherwise each blocked exactly while 0x200 is set and 0x4 clear.
    virtual void UpdateWaypointLinkBlocks(bool release);
    // The dynamic object's values; zero vector / identity without one. Setters do nothing without one.
    // Inline, so that a class which fixes it (final) is read without a call by walks over many entities.
    virtual Tavik_Vector_3 GetPosition() const {
        return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetPosition() : Tavik_Vector_3();
    }
    virtual Tavik_Matrix_3x3 GetOrientation() const;
    virtual Tavik_Vector_3 GetImpulse() const;
    virtual void SetLinImpulse(const Tavik_Vector_3& impulse);
    virtual Tavik_Vector_3 GetVelocity() const;
    virtual void SetLinVelocity(const Tavik_Vector_3& velocity);
    virtual void SetPosition(const Tavik_Vector_3& position);
    virtual void SetOrientation(const Tavik_Matrix_3x3& orientation);
    // Advances the animation time and follows the parent's position.
    void Update() override;
    // Messages 2, 8, 26 to 30, 38, 107 and 134 to 137; others go to the entity server. A payload
    // shorter than its layout is ignored (still answered true).
    bool HandleMessage(const Tavik_Message* message) override;
    bool CanBeSavedToChunk() const override;
    // Entity-server part + 80 + 4 per blocked link.
    uint32_t GetChunkBufferSize() override;
    // Level data, always version 15.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    // Health 0 and the messages of event 3.
    virtual void MakeDead();
    // The body's collision object against the ray; false for removed or LOS-ignoring objects.
    virtual bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) const;
    // Does nothing here; physics objects resend their update.
    virtual void ForceUpdateMessage();
    // Level data of versions 9 to 15 from a buffer. False (reader in error) when the part is short or
    // malformed; the object keeps what was read and the version fix-ups are applied all the same.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // Does nothing here; derived classes react to being hidden for a cutscene.
    virtual void HandleHideForCutscene(bool hide);

    // The same level-data part from the loader's stream (bounded by the record): derived constructors
    // call it before reading their own part. False (stream in error) on a short or malformed part.
    bool ReadLevelData(Tavik_Chunk_Stream& data);

    // ---- Health and state ----------------------------------------------------------------------------------
    void SetHealth(float health) { m_fHealth = health; }
    float GetHealth() const { return m_fHealth; }
    void SendOnDestructionMessages();
    void SetBBIndex(int32_t bbIndex);
    int32_t GetBBIndex() const { return m_iBBIndex; }
    bool IsDamageable() const { return (m_uDamageable & kDamageableBit) != 0; }
    void SetDamageable(bool damageable) { m_uDamageable = damageable ? kDamageableBit : 0u; }

    // Stores the flags with 0x400 recomputed, follows a change of 0x4 on the dynamic object, and forces
    // a client update when 0x80 changed.
    void SetPhysicalObjectFlags(uint32_t flags);
    uint32_t GetPhysicalObjectFlags() const { return m_uPhysicalObjectFlags; }
    void SetNoCollisionsFlag(bool noCollisions);
    void SetBlockWaypointLinksFlag(bool block);
    // Marks every listed connection blocked or free, in list order.
    void BlockLinks(bool block) const;
    // Replaces the blocked-link list (at most 255 entries; more are refused). False when refused or no
    // memory could be had (the list is then empty).
    bool SetBlockedLinks(const BlockedLink* links, uint32_t count);
    uint8_t GetBlockedLinkCount() const { return m_ucBlockedLinkCount; }
    const BlockedLink* GetBlockedLinks() const { return m_pxBlockedLinks; }

    // ---- Model and animation -------------------------------------------------------------------------------
    // Stores hash, flags and end position, restarts the animation time and sends message 8 to the
    // client twins (the second word is sent, not stored).
    void ChangeAnim(uint32_t animHash, uint32_t secondWord, int32_t animFlags, float blendTime, float startPosition,
                    float endPosition);
    // Swaps a shape for its debris set's destroyed shape; true when the shape changed.
    bool ChangeToDestroyedShape();
    // Sets up the dynamic object's collision object from the shape or bounding-box kind.
    void ResetCollisionObject();
    // Tells the client twins (message 107) and this object's own reaction.
    void HideForCutscene(bool hide);
    void SetShapeHash(uint32_t shapeHash) { m_uShapeHash = shapeHash; }
    // Also recomputes flag 0x400.
    void SetSkinHash(uint32_t skinHash);
    uint32_t GetShapeHash() const { return m_uShapeHash; }
    uint32_t GetSkinHash() const { return m_uSkinHash; }
    uint32_t GetModelHash() const { return m_uSkinHash != 0 ? m_uSkinHash : m_uShapeHash; }
    uint32_t GetAnimationHash() const { return m_uAnimationHash; }
    uint32_t GetSecondAnimationWord() const { return m_uSecondAnimationWord; }
    int32_t GetAnimationFlags() const { return m_iAnimationFlags; }
    float GetAnimationTime() const { return m_fAnimationTime; }
    float GetAnimationEndPosition() const { return m_fAnimationEndPosition; }
    int16_t GetTextureAnimationSpeed() const { return m_sTextureAnimationSpeed; }
    uint8_t GetTextureAnimationSequence() const { return m_ucTextureAnimationSequence; }

    // ---- Parent links --------------------------------------------------------------------------------------
    // Each form records the parent, switches collisions off and tells the client twins (reliable
    // 134, 135 or 136). Refused (false) when already linked, when the parent is this object or would
    // close a cycle of parents, or when no message could be made.
    bool LinkToParent(uint32_t parentGuid, uint32_t boneHash);
    bool LinkToParent(uint32_t parentGuid, const Tavik_Vector_3& offset, const Tavik_Quat& rotation, uint32_t bone);
    bool LinkToParent(uint32_t parentGuid, uint32_t boneHash, uint32_t stickyValue, const Tavik_Vector_3& offset);
    // Takes the client twin's animated pose, clears the parent and tells the client twins (reliable 137).
    bool UnlinkFromParent();
    uint32_t GetParentGuid() const { return m_uParentGuid; }

    // ---- Updates -------------------------------------------------------------------------------------------
    // The physical-object part of an update or create message.
    void FillInClientUpdate(Tavik_Message_PhysicalObject_ClientUpdate& update) const;

    Tavik_Dynamic_Object* GetDynamicObject() const { return m_pxDynamicObject; }

    // The quaternion of level and save data as an orientation matrix (Tavik_Quat::FromRotationMatrix gives
    // it back).
    static Tavik_Matrix_3x3 MatrixFromQuat(const Tavik_Quat& rotation);

    static Tavik_Hashed_List<Tavik_ServerEntity_PhysicalObject> s_xList;

protected:
    static constexpr uint32_t kDamageableBit = 0x80000000u;

    // The shape of the shape hash while the object is not skinned; null otherwise or when unknown.
    Tavik_Shape* FindShape() const;
    uint32_t m_uDamageable = 0;
    Tavik_Dynamic_Object* m_pxDynamicObject = nullptr;
    uint32_t m_uPhysicalObjectFlags = 0;
    uint32_t m_uShapeHash = 0;
    uint32_t m_uSkinHash = 0;
    uint32_t m_uAnimationHash = 0;
    uint32_t m_uSecondAnimationWord = 0;
    int32_t m_iAnimationFlags = 1;
    float m_fAnimationTime = 0.0f;
    float m_fAnimationEndPosition = 1.0f;
    float m_fHealth = 0.0f;
    int32_t m_iBBIndex;
    uint32_t m_uParentGuid = kGuidNone;
    int16_t m_sTextureAnimationSpeed = 100;
    uint8_t m_ucTextureAnimationSequence = 0;
    uint8_t m_ucBlockedLinkCount = 0;
    BlockedLink* m_pxBlockedLinks = nullptr;

private:
    // Creates a message with the payload written, or null.
    template <class Payload>
    static Tavik_Message* CreatePayloadMessage(const Payload& payload, bool reliable);
    template <class Cursor>
    bool ReadPart(Cursor& cursor);
    // The record of this object as it stands, and the record applied to it (position, orientation and
    // every saved value; the blocked links are the caller's).
    Tavik_PhysicalObject_Record MakeRecord() const;
    void ApplyRecord(const Tavik_PhysicalObject_Record& record);
    // Whether linking to the parent would link the object to itself or close a cycle of parents.
    bool WouldCloseCycle(uint32_t parentGuid) const;
    void FreeBlockedLinks();
};
