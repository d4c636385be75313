/*
 * Stores a position and an orientation behind the activatable's own data. Each path runs the base
 * class first, because that leaves the cursor at the start of the position part. Reading fills a
 * local part before the members change, and both writers build the same part from the members.
 */
#include "engine/entities/Tavik_ServerEntity_ActivatableWithPosition.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The position part behind the activatable part: a version word (any value), the position and the
// nine orientation floats row by row.
struct PositionPart {
    // This order is the layout: 4 bytes of version, 12 of position and 36 of orientation make the
    // 52 of kPartBytes.
    template <class Archive> void Fields(Archive& archive) { archive(m_uVersion, m_xPosition, m_xOrientation); }

    // The default serves a part that is being written; a read replaces it with whatever word the
    // data holds, and nobody checks it.
    uint32_t m_uVersion = Tavik_ServerEntity_ActivatableWithPosition::kPartVersion;
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
};

// The whole part or nothing: a part cut short leaves the position and orientation as they were.
template <class Cursor>
bool ReadPositionPart(Cursor& cursor, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) {
    PositionPart part;
    if (!Tavik_FieldList::Read(cursor, part)) {
        return false;
    }
    position = part.m_xPosition;
    orientation = part.m_xOrientation;
    return true;
}

}  // namespace

Tavik_ServerEntity_ActivatableWithPosition::Tavik_ServerEntity_ActivatableWithPosition(uint32_t guid)
    : Tavik_ServerEntity_Activatable(guid), m_xPosition(0.0f, 0.0f, 0.0f) {}

Tavik_ServerEntity_ActivatableWithPosition::Tavik_ServerEntity_ActivatableWithPosition(uint32_t guid,
                                                                                       Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data), m_xPosition(0.0f, 0.0f, 0.0f) {
    // The result is dropped because a constructor cannot return it; after a failed read the
    // position stays at the origin set above.
    ReadPositionPart(data, m_xPosition, m_xOrientation);
}

Tavik_ServerEntity_ActivatableWithPosition::~Tavik_ServerEntity_ActivatableWithPosition() = default;

uint32_t Tavik_ServerEntity_ActivatableWithPosition::GetChunkBufferSize() {
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_ActivatableWithPosition::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, PositionPart{kPartVersion, m_xPosition, m_xOrientation});
}

bool Tavik_ServerEntity_ActivatableWithPosition::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // The base part is already applied when this read starts, so a false result can still mean a
    // changed active flag.
    return Tavik_ServerEntity_Activatable::InitialiseFromChunkBuffer(reader) &&
           ReadPositionPart(reader, m_xPosition, m_xOrientation);
}

bool Tavik_ServerEntity_ActivatableWithPosition::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_ServerEntity_Activatable::WriteToChunkStream(stream) &&
           Tavik_FieldList::Write(stream, PositionPart{kPartVersion, m_xPosition, m_xOrientation});
}
