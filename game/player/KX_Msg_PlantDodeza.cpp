/*
 * Moves a planting request through the data streams field by field; a failed read restores the
 * defaults, so no half-read spot is left behind.
 */
#include "game/player/KX_Msg_PlantDodeza.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_PlantDodeza::Read(Tavik_DataReader& reader) {
    reader >> m_xSpot >> m_fYaw;
    if (reader.IsInError()) {
        *this = KX_Msg_PlantDodeza{};
        return false;
    }
    return true;
}

bool KX_Msg_PlantDodeza::Write(Tavik_DataWriter& writer) const {
    writer << m_xSpot << m_fYaw;
    return !writer.IsInError();
}
