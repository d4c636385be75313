// Level entity type 0x8006: an objective marker point, server half. It holds one objective of the level
// (a place, or an offset from an entity its client half follows), which the level's message sets
// switch on (3) and mark complete (0x801A), each change announced with a HUD text to every player; it
// sends everything to its client halves in update 84 whenever the entity framework asks.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_MarkerPoint_Update;

// 0x8026 to a marker: word 0 must be 0 for the amount to count.
struct KX_Msg_MarkerPoint_Counter : Tavik_Payload<KX_Msg_MarkerPoint_Counter, 0x8026, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uWord, m_iAmount); }

    uint32_t m_uWord = 0;
    int32_t m_iAmount = 0;
};

class KX_ServerEntity_MarkerPoint : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8006;
    static constexpr uint32_t kRecordVersion = 3;
    static constexpr uint32_t kRecordBytes = 68;

    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageComplete = 0x801A;
    static constexpr uint16_t kMessageCounter = 0x8026;
    static constexpr uint32_t kTextActive = 870;
    static constexpr uint32_t kTextComplete = 869;

    enum STATE : uint32_t { STATE_INACTIVE = 0, STATE_ACTIVE = 1, STATE_COMPLETE = 2 };

    // Flags word, the same bits on both halves.
    static constexpr uint32_t FLAG_TURN_WITH_ENTITY = 0x80000000u;
    static constexpr uint32_t FLAG_OWN_COLOUR = 0x40000000u;
    static constexpr uint32_t FLAG_CARRIED = 0x20000000u;

    explicit KX_ServerEntity_MarkerPoint(uint32_t guid);
    ~KX_ServerEntity_MarkerPoint() override;

    // Builds the marker with its defaults and reads its record (level or save data). Null without memory
    // or when the record is short (the stream is then in error and nothing is kept).
    static KX_ServerEntity_MarkerPoint* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // 3, 0x801A, 4 and 0x8026 are always handled; the rest is the entity's.
    bool HandleMessage(const Tavik_Message* message) override;

    bool CanBeSavedToChunk() const override { return true; }
    uint32_t GetChunkBufferSize() override { return kRecordBytes; }
    // Version 3, 68 bytes.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions 3 (68 bytes), 2 (64) and 1 (52); another version takes its version word only and leaves
    // every field as it was. False (reader in error) when short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // Update 84 to the client halves; nothing when the pool is empty.
    void MakeClientUpdateMessage() override;

    // The update as it would go out now.
    void FillUpdate(KX_Msg_MarkerPoint_Update& update) const;

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Vector_3& GetOffset() const { return m_xOffset; }
    uint32_t GetFollowedGuid() const { return m_uFollowedGuid; }
    const float (&GetColour() const)[4] { return m_afColour; }
    uint32_t GetObjectiveNumber() const { return m_uObjectiveNumber; }
    uint32_t GetObjectiveText() const { return m_uObjectiveText; }
    int32_t GetCounter() const { return m_iCounter; }
    uint32_t GetState() const { return m_uState; }
    uint32_t GetFlags() const { return m_uFlags; }

private:
    template <class Cursor>
    bool ReadRecord(Cursor& cursor);
    void SendText(uint32_t textId) const;

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xOffset;
    uint32_t m_uFollowedGuid = 999;
    float m_afColour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    uint32_t m_uObjectiveNumber = 0;
    uint32_t m_uObjectiveText = 0;
    int32_t m_iCounter = 0;
    uint32_t m_uState = STATE_INACTIVE;
    uint32_t m_uFlags = 0;
};
