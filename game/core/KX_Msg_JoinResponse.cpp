/*
 * Moves the single mirrored-world byte in and out of a message; a response without data makes Read
 * return false and leaves the flag at 0.
 */
#include "game/core/KX_Msg_JoinResponse.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_JoinResponse::Read(Tavik_DataReader& reader) {
    reader >> m_ucMirroredWorld;
    if (reader.IsInError()) {
        *this = KX_Msg_JoinResponse{};
        return false;
    }
    return true;
}

bool KX_Msg_JoinResponse::Write(Tavik_DataWriter& writer) const {
    writer << m_ucMirroredWorld;
    return !writer.IsInError();
}
