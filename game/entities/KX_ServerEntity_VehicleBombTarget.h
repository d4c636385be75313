// Level entity type 0x8041, server only: an oriented box in the level at which bombarding vehicles aim.
// The targets switched on form a pool; GetRandomPointInActiveTarget picks a random one of them and a
// random point inside its box, so that shells fall on level-authored ground rather than on the player.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

class KX_ServerEntity_VehicleBombTarget : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8041;
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr uint32_t kChunkBytes = 48;
    static constexpr uint32_t kFlagActive = 0x80000000u;
    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;

    // A new target is active.
    explicit KX_ServerEntity_VehicleBombTarget(uint32_t guid);
    ~KX_ServerEntity_VehicleBombTarget() override;

    // Made from a level record: a record it cannot read leaves the stream in error.
    static KX_ServerEntity_VehicleBombTarget* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    bool HandleMessage(const Tavik_Message* message) override;
    bool CanBeSavedToChunk() const override { return true; }
    // The target's own 48 bytes only: the base's part is neither written nor read.
    uint32_t GetChunkBufferSize() override { return kChunkBytes; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Version 0 reads the box, rotation and flags; another version keeps them. Either way the active
    // pool is brought in line with the flags afterwards. False only for a short record.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    void MakeClientUpdateMessage() override {}

    // A random point inside a random active target; false, with the point untouched and no random
    // number drawn, when none is active.
    static bool GetRandomPointInActiveTarget(Tavik_Vector_3& point);

    bool IsActive() const { return (m_uFlags & kFlagActive) != 0; }
    uint32_t GetFlags() const { return m_uFlags; }
    const Tavik_Bounding_Box& GetBox() const { return m_xBox; }
    void SetBox(const Tavik_Bounding_Box& box) { m_xBox = box; }
    const Tavik_Quat& GetRotation() const { return m_xRotation; }
    void SetRotation(const Tavik_Quat& rotation) { m_xRotation = rotation; }

    static Tavik_Hashed_List<KX_ServerEntity_VehicleBombTarget> s_xList;
    static Tavik_Hashed_List<KX_ServerEntity_VehicleBombTarget> s_xActiveList;
    static uint32_t s_uNumActiveTargets;

private:
    // Brings the active pool in line with the flags.
    void SyncActiveList();

    Tavik_Bounding_Box m_xBox{-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    Tavik_Quat m_xRotation;
    uint32_t m_uFlags = kFlagActive;
};
