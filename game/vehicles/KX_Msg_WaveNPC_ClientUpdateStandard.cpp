/*
 * Reads and writes the wave NPC update in one fixed order, the cutscene hierarchy part first and
 * the kind last, so a change to either function needs the same change in the other.
 */
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

namespace {

// Behind the firing flag the record is padded to a whole number of words.
constexpr uint32_t kPaddingBytes = 3;

}  // namespace

bool KX_Msg_WaveNPC_ClientUpdateStandard::Read(Tavik_DataReader& reader) {
    Tavik_Msg_ServerCutsceneActorHierarchy::Read(reader);
    reader >> m_xWeaponOrientation >> m_ucWeaponFiring;
    reader.Skip(kPaddingBytes);
    reader >> m_iKind;
    // A short record puts the whole update back to its defaults, so no half-read fields remain.
    if (reader.IsInError()) {
        *this = KX_Msg_WaveNPC_ClientUpdateStandard{};
        return false;
    }
    return true;
}

bool KX_Msg_WaveNPC_ClientUpdateStandard::Write(Tavik_DataWriter& writer) const {
    Tavik_Msg_ServerCutsceneActorHierarchy::Write(writer);
    writer << m_xWeaponOrientation << m_ucWeaponFiring;
    writer.WriteZeros(kPaddingBytes);
    writer << m_iKind;
    return !writer.IsInError();
}
