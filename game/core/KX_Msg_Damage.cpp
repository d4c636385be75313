/*
 * Streams the damage fields in one fixed order that Read and Write must keep identical, since
 * nothing in the data names a field.
 */
#include "game/core/KX_Msg_Damage.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_Damage::Read(Tavik_DataReader& reader) {
    reader >> m_xDirection >> m_uFlags >> m_fTotalDamage >> m_uAttackerGuid >> m_uWeapon >> m_iBoneId >>
        m_uPassedWord >> m_xPosition;
    // One check covers the whole chain; on failure every field returns to its default, the
    // attacker to 999.
    if (reader.IsInError()) {
        *this = KX_Msg_Damage{};
        return false;
    }
    return true;
}

bool KX_Msg_Damage::Write(Tavik_DataWriter& writer) const {
    writer << m_xDirection << m_uFlags << m_fTotalDamage << m_uAttackerGuid << m_uWeapon << m_iBoneId
           << m_uPassedWord << m_xPosition;
    return !writer.IsInError();
}
