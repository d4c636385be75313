/*
 * Moves the 40 data bytes of a shape actor's state between the wire and the record. Both
 * directions keep one field order, and a failed read leaves a default record behind.
 */
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorShape.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool Tavik_Msg_ServerCutsceneActorShape::Read(Tavik_DataReader& reader) {
    reader >> m_uCutsceneHash >> m_uShapeHash >> m_xPosition >> m_xOrientation >> m_fCutsceneTime;
    if (reader.IsInError()) {
        *this = Tavik_Msg_ServerCutsceneActorShape{};
        return false;
    }
    return true;
}

bool Tavik_Msg_ServerCutsceneActorShape::Write(Tavik_DataWriter& writer) const {
    writer << m_uCutsceneHash << m_uShapeHash << m_xPosition << m_xOrientation << m_fCutsceneTime;
    return !writer.IsInError();
}
