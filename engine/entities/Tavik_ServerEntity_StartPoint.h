// Level entity type 41: a place where players can start, with a position, an orientation and an enabled
// flag that messages 3 and 4 switch. It never updates and sends no client updates; the game derives its
// own start point from it and chooses among them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class Tavik_ServerEntity_StartPoint : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 41;
    static constexpr uint32_t kFlagEnabled = 0x80000000u;
    static constexpr uint32_t kPartVersion = 1;
    // Position, orientation and flags after the event table.
    static constexpr uint32_t kPlaceBytes = 52;

    static constexpr uint16_t kMessageEnable = 3;
    static constexpr uint16_t kMessageDisable = 4;

    // At the origin, the identity orientation, enabled; filed in s_xList and off the update list.
    explicit Tavik_ServerEntity_StartPoint(uint32_t guid);
    ~Tavik_ServerEntity_StartPoint() override;

    // Makes the start point for a level record and reads its part. Malformed data (a short part, a place
    // or orientation that is not a number) leaves the stream in error (the start point keeps what it had).
    // Null when memory runs out.
    static Tavik_ServerEntity_StartPoint* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // 3 enables, 4 disables, both handled; every other message (destroy included) is not handled.
    bool HandleMessage(const Tavik_Message* message) override;
    bool IsFilledFromChunkBuffer() const override;
    bool CanBeSavedToChunk() const override;
    uint32_t GetChunkBufferSize() override;
    // Version 1, the event table, the position, the orientation and a flags word holding bit 31 only.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same part read from the loader's stream.
    bool InitialiseFromChunkStream(Tavik_Chunk_Stream& stream);
    // The bytes of a version-1 part: a saved game rebuilds the start point from them as from level data.
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    uint32_t GetFlags() const { return m_uFlags; }
    bool IsEnabled() const { return (m_uFlags & kFlagEnabled) != 0; }
    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    void SetOrientation(const Tavik_Matrix_3x3& orientation) { m_xOrientation = orientation; }

    static Tavik_Hashed_List<Tavik_ServerEntity_StartPoint> s_xList;

protected:
    // For the kinds derived from this one, which set their own classification.
    Tavik_ServerEntity_StartPoint(uint32_t guid, uint16_t classification);

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    uint32_t m_uFlags = kFlagEnabled;

private:
    struct Place {
        Tavik_Vector_3 m_xPosition;
        Tavik_Matrix_3x3 m_xOrientation;
        uint32_t m_uFlags = 0;
        template <class Archive> void Fields(Archive& archive) { archive(m_xPosition, m_xOrientation, m_uFlags); }
    };
    template <class Cursor>
    bool ReadPart(Cursor& cursor);
    Place MakePlace() const;
};
