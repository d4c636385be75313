// The server half of everything a character can use: switches and props (through the usable static
// object) and every server actor. It holds where a user stands and faces, the animations a user plays,
// the enabled and toggle state, and the two level-authored message sets a use or a switch fires. While
// the object rides a parent in the independent dynamics system its use data is held in its own frame.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_OrientedVolume.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

enum KX_USABLE_MESSAGE_BLOCKS : uint32_t {
    KX_USABLE_MESSAGE_BLOCK_USED = 0,    // used, or switched on
    KX_USABLE_MESSAGE_BLOCK_SWITCHED_OFF = 1,
    KX_USABLE_MESSAGE_BLOCK_COUNT = 2,
};

class KX_ServerEntity_UsableObject : public virtual KX_ServerEntity_PhysicalObject {
public:
    // Usable flags, the same bits on both halves.
    static constexpr uint32_t USABLE_FLAG_ENABLED = 0x80000000u;
    static constexpr uint32_t USABLE_FLAG_REFUSED = 0x40000000u;  // a use came while disabled
    static constexpr uint32_t USABLE_FLAG_TOGGLE = 0x20000000u;
    static constexpr uint32_t USABLE_FLAG_ON = 0x10000000u;

    // Messages a use arrives as, addressed to the object's own GUID.
    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageUse = 5;
    static constexpr uint16_t kMessageSwitchOn = 15;
    static constexpr uint16_t kMessageSwitchOff = 16;

    static constexpr uint32_t kRecordVersion = 3;
    // Use volume, position, centre, yaw, three anims, flags, set count and two sets.
    static constexpr uint32_t kRecordSize = 96;
    static constexpr uint16_t kClassification = 0x8008;
    static constexpr float kFullTurn = 6.2831855f;

    // The most derived class gives the entity-server and physical-object parts their arguments; this
    // sets the usable defaults, the classification 0x8008 and joins s_xList.
    KX_ServerEntity_UsableObject();
    ~KX_ServerEntity_UsableObject() override;

    // ---- Chunk buffer: version 3, the physical object's record, then the usable part ---------------------
    uint32_t GetChunkBufferSize() override;
    // While riding, the use data is written in the world frame without changing the object.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions 0 and 1 carry only the version word; version 2 has no physical record. A short record is
    // refused (false, reader in error); message sets past the two held are skipped inside the record.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    // 3 enable, 4 disable, 5 use, 15 switch on, 16 switch off; the rest goes to the physical object.
    bool HandleMessage(const Tavik_Message* message) override;

    // Sends 5, 15 or 16 to the object itself and returns the anim the user plays, chosen after the send
    // (with immediate delivery a toggle has already switched). Without a message the anim still comes.
    virtual uint32_t Use(uint32_t userGuid);
    // A registered, live server actor standing in the use volume of an enabled object.
    virtual bool CanUse(uint32_t userGuid) const;
    virtual void SetUsableActive(bool enabled);
    virtual void SetUsePosition(const Tavik_Vector_3& position);
    virtual void SetUseVolume(const Tavik_OrientedVolume& volume);
    virtual void SetUseOrientY(float yaw);
    virtual void SetUseAnims(uint32_t useAnim, uint32_t switchOffAnim, uint32_t refusedAnim);
    // Not const: a class that places its user (pickups, salvage piles) stores the place it works out.
    virtual Tavik_Vector_3 GetUsePosition(uint32_t userGuid);
    virtual float GetUseOrientY(uint32_t userGuid);
    // The use data turned into the object's frame where it stands, then the physical object's own riding
    // (which may move it).
    void UseParentRelativeDynamics(uint32_t parentGuid, const Tavik_Matrix_3x3& relativeOrientation,
                                   const Tavik_Vector_3& relativePosition) override;
    // The use data turned back into the world frame, then the physical object's own.
    void StopUsingParentRelativeDynamics() override;
    // The orientation that defines the object's frame: the physical object's orientation.
    virtual Tavik_Matrix_3x3 GetUsableOrientForParentRelativeDynamics() const;
    // The use reaction: refused while disabled, otherwise the sets by toggle state.
    virtual void OnTrigger();
    // 0xFFFF for none or a block outside 0-1.
    virtual uint16_t GetMessageBlock(KX_USABLE_MESSAGE_BLOCKS which) const;

    // Keep a use place worked out in the world frame, in the frame the use data is held in (the object's
    // own while it rides).
    void StoreWorldUsePosition(const Tavik_Vector_3& position);
    void StoreWorldUseYaw(float yaw);

    // The usable part alone, for classes that call the physical object's riding themselves.
    void TransformUseDataToObjectFrame();
    void TransformUseDataToWorldFrame();

    // ---- State ----
    uint32_t GetUsableFlags() const { return m_uUsableFlags; }
    void SetUsableFlags(uint32_t flags) { m_uUsableFlags = flags; }
    bool IsUsableActive() const { return (m_uUsableFlags & USABLE_FLAG_ENABLED) != 0; }
    bool IsToggle() const { return (m_uUsableFlags & USABLE_FLAG_TOGGLE) != 0; }
    bool IsOn() const { return (m_uUsableFlags & USABLE_FLAG_ON) != 0; }
    void SetToggle(bool toggle);
    // The refused-use report goes out once; the client update clears it.
    void ClearRefusedUse() { m_uUsableFlags &= ~USABLE_FLAG_REFUSED; }
    void SetMessageBlock(KX_USABLE_MESSAGE_BLOCKS which, uint16_t messageSet);
    const Tavik_OrientedVolume& GetUseVolume() const { return m_xUseVolume; }
    const Tavik_Vector_3& GetVolumeCentre() const { return m_xVolumeCentre; }
    uint32_t GetUseAnim() const { return m_uUseAnim; }
    uint32_t GetSwitchOffAnim() const { return m_uSwitchOffAnim; }
    uint32_t GetRefusedAnim() const { return m_uRefusedAnim; }
    // Whether the object rides a parent (its use data is in its own frame).
    bool IsRidingParent() const;

    static Tavik_Hashed_List<KX_ServerEntity_UsableObject> s_xList;

protected:
    // Sends block k's set from this object with no delay; nothing for 0xFFFF.
    void SendMessageBlock(KX_USABLE_MESSAGE_BLOCKS which);

    Tavik_OrientedVolume m_xUseVolume;
    Tavik_Vector_3 m_xUsePosition;
    Tavik_Vector_3 m_xVolumeCentre;
    float m_fUseYaw = 0.0f;
    uint32_t m_uUseAnim = 0;
    uint32_t m_uSwitchOffAnim = 0;
    uint32_t m_uRefusedAnim = 0;
    uint32_t m_uUsableFlags = USABLE_FLAG_ENABLED;
    uint16_t m_ausMessageSets[KX_USABLE_MESSAGE_BLOCK_COUNT] = {0xFFFF, 0xFFFF};
};
