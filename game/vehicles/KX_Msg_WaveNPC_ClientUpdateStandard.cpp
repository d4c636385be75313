#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

namespace {

// The word after the cutscene time is not written by the wave NPC and not read.
constexpr uint32_t kUnusedBytes = 4;
// Behind the firing flag the record is padded to a whole number of words.
constexpr uint32_t kPaddingBytes = 3;

}  // namespace

bool KX_Msg_WaveNPC_ClientUpdateStandard::Read(Tavik_DataReader& reader) {
    reader >> m_uCutsceneHash >> m_sSkinIndex >> m_sAnimationIndex >> m_iAnimationMode >> m_fAnimationStart >>
        m_uFlags >> m_xPosition >> m_xOrientation >> m_fTrackSpeed >> m_fCutsceneTime;
    reader.Skip(kUnusedBytes);
    reader >> m_xWeaponOrientation >> m_ucWeaponFiring;
    reader.Skip(kPaddingBytes);
    reader >> m_iKind;
    if (reader.IsInError()) {
        *this = KX_Msg_WaveNPC_ClientUpdateStandard{};
        return false;
    }
    return true;
}

bool KX_Msg_WaveNPC_ClientUpdateStandard::Write(Tavik_DataWriter& writer) const {
    writer << m_uCutsceneHash << m_sSkinIndex << m_sAnimationIndex << m_iAnimationMode << m_fAnimationStart << m_uFlags
            << m_xPosition << m_xOrientation << m_fTrackSpeed << m_fCutsceneTime;
    writer.WriteZeros(kUnusedBytes);
    writer << m_xWeaponOrientation << m_ucWeaponFiring;
    writer.WriteZeros(kPaddingBytes);
    writer << m_iKind;
    return !writer.IsInError();
}
