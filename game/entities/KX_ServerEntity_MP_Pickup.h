// Level entity type 0x800E: a multiplayer pickup, server half. A usable static object holding one pickup
// type (an inventory item: ammunition, grenades, micro mines or a health pack). A use hides it at once
// (the usable flags go out with the next update) and it comes back once the respawn delay has passed.
// The client half decides whether a use is granted and fills the inventory.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class KX_ServerEntity_MP_Pickup : public KX_ServerEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x800E;
    static constexpr uint32_t kRecordVersion = 1;
    // Version 0 data numbers the types without type 5: stored values from 5 up are one lower.
    static constexpr uint32_t kFirstRenumberedType = 5;
    static constexpr uint32_t kHealthPackType = 11;
    static constexpr uint32_t kNumTypes = 12;
    // The player animation of a pickup's use (the refused and switch-off animations are none).
    static constexpr uint32_t kUseAnim = 131;
    // A user this far from the pickup along the line to it stands at the use position.
    static constexpr float kUseDistance = 1.5f;

    // Type 11, never used, and the use animations; the usable static object's body already lets players
    // walk through.
    explicit KX_ServerEntity_MP_Pickup(uint32_t guid);
    ~KX_ServerEntity_MP_Pickup() override;

    // Constructs the pickup and fills it from its level record; null when memory runs out or the record
    // cannot be read (the stream is then put in error).
    static KX_ServerEntity_MP_Pickup* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // The physical object's update; a used pickup comes back once more than the respawn delay has passed.
    void Update() override;
    // A use (5) hides the pickup and restarts the delay before the usable static object sees it, so it
    // is recorded as a refused use of a disabled object and fires no message set. Null: true.
    bool HandleMessage(const Tavik_Message* message) override;

    // ---- Chunk buffer: version 1 and the type, then the usable static object's record ---------------
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions 0 and 1 carry the type (version 0 renumbered); later versions none. A type outside 0..11
    // makes the pickup inert. False (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The level loader's stream form is the usable static object's: it keeps the record whole and reads
    // it through the buffer form above. False (stream in error) when short.
    using KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer;

    // 0x8054 (152 bytes) to one machine's client half, or to every machine for 999. Nothing when the
    // pool is empty.
    void MakeCreateMessage(uint32_t machine) override;

    // 1.5 from the pickup towards a live user actor, facing the pickup, and kept as the use data; for 999
    // or an unknown user the stored use data.
    Tavik_Vector_3 GetUsePosition(uint32_t userGuid) override;
    float GetUseOrientY(uint32_t userGuid) override;

    // The type's skin (none for micro mines, for the types past 11 and for an inert pickup), the pickup
    // animation looping, the collision object rebuilt. Returns the skin hash.
    uint32_t SetShapeOrSkinFromPickupType();

    uint32_t GetPickupType() const { return m_uType; }
    // A type outside 0..11 came from the data: the pickup stays hidden and grants nothing.
    bool IsInert() const { return m_uType >= kNumTypes; }
    float GetLastUseTime() const { return m_fLastUseTime; }

    // Where a user stands to use an object at objectPosition: kUseDistance from it on the line to the
    // user, facing it. False (nothing written) for 999 or a user that is no live server actor. The
    // salvage piles place their users the same way.
    static bool FindUsePlace(const Tavik_Vector_3& objectPosition, uint32_t userGuid, Tavik_Vector_3& position,
                             float& yaw);
    // FindUsePlace's position and facing for the object and a live user, stored as the object's use data
    // (a later query for 999 gives the same place); else the object's stored use data: the use position
    // of pickups and salvage piles.
    static Tavik_Vector_3 GetPlacedUsePosition(KX_ServerEntity_UsableStaticObject& object, uint32_t userGuid);
    static float GetPlacedUseOrientY(KX_ServerEntity_UsableStaticObject& object, uint32_t userGuid);

    // The skin of a pickup type; 0 for micro mines and for types past 11.
    static uint32_t GetSkinHashForType(uint32_t type);
    static uint32_t GetPickupAnimHash();

private:
    // The pickup's own part after its version word: the type, in versions 0 and 1 (version 0 numbers
    // the types from the renumbered one on one lower).
    struct PickupPart {
        uint32_t m_uType = kHealthPackType;

        template <class Archive>
        void Fields(Archive& archive) {
            if (archive.GetVersion() <= 1) {
                archive(m_uType);
            }
        }
    };

    bool ReadPickupPart(Tavik_DataReader& reader);
    // Applies the type read: the skin, the use animations, and the hidden state of an inert pickup.
    void ApplyType();

    uint32_t m_uType = kHealthPackType;
    float m_fLastUseTime = 0.0f;
};
