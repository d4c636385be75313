/*
 * Reads and writes the two bonuses in one order, immediate first; a failed read resets both to
 * zero, so no half-read payload remains.
 */
#include "game/player/KX_Msg_HealthPack.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_HealthPack::Read(Tavik_DataReader& reader) {
    reader >> m_fImmediateBonus >> m_fRegenerationBonus;
    if (reader.IsInError()) {
        *this = KX_Msg_HealthPack{};
        return false;
    }
    return true;
}

bool KX_Msg_HealthPack::Write(Tavik_DataWriter& writer) const {
    writer << m_fImmediateBonus << m_fRegenerationBonus;
    return !writer.IsInError();
}
