#include "engine/entities/Tavik_ServerEntity_ActivatableWithPosition.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The position part behind the activatable part: a version word (any value), the position and the
// nine orientation floats row by row.
template <class Cursor>
bool ReadPositionPart(Cursor& cursor, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) {
    uint32_t version = 0;
    Tavik_Vector_3 readPosition;
    Tavik_Matrix_3x3 readOrientation;
    bool read = cursor.ReadU32(version) && cursor.ReadFloat(readPosition.x) && cursor.ReadFloat(readPosition.y) &&
                cursor.ReadFloat(readPosition.z);
    for (int row = 0; read && row < 3; ++row) {
        for (int column = 0; read && column < 3; ++column) {
            read = cursor.ReadFloat(readOrientation.m[row][column]);
        }
    }
    if (!read) {
        return false;
    }
    position = readPosition;
    orientation = readOrientation;
    return true;
}

}  // namespace

Tavik_ServerEntity_ActivatableWithPosition::Tavik_ServerEntity_ActivatableWithPosition(uint32_t guid)
    : Tavik_ServerEntity_Activatable(guid), m_xPosition(0.0f, 0.0f, 0.0f) {}

Tavik_ServerEntity_ActivatableWithPosition::Tavik_ServerEntity_ActivatableWithPosition(uint32_t guid,
                                                                                       Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data), m_xPosition(0.0f, 0.0f, 0.0f) {
    ReadPositionPart(data, m_xPosition, m_xOrientation);
}

Tavik_ServerEntity_ActivatableWithPosition::~Tavik_ServerEntity_ActivatableWithPosition() = default;

uint32_t Tavik_ServerEntity_ActivatableWithPosition::GetChunkBufferSize() {
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_ActivatableWithPosition::FillInChunkBuffer(Tavik_DataWriter& writer) {
    bool written = Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
                   writer.WriteFloat(m_xPosition.x) && writer.WriteFloat(m_xPosition.y) && writer.WriteFloat(m_xPosition.z);
    for (int row = 0; written && row < 3; ++row) {
        for (int column = 0; written && column < 3; ++column) {
            written = writer.WriteFloat(m_xOrientation.m[row][column]);
        }
    }
    return written;
}

bool Tavik_ServerEntity_ActivatableWithPosition::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return Tavik_ServerEntity_Activatable::InitialiseFromChunkBuffer(reader) &&
           ReadPositionPart(reader, m_xPosition, m_xOrientation);
}

bool Tavik_ServerEntity_ActivatableWithPosition::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_ServerEntity_Activatable::WriteToChunkStream(stream) && stream.WriteS32(0) &&
           stream.WriteVector3(m_xPosition) && stream.WriteMatrix3x3(m_xOrientation);
}
