#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"

#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

namespace {

// The word after the cutscene time is not written by the wave NPC and not read.
constexpr uint32_t kUnusedBytes = 4;
// Behind the firing flag the record is padded to a whole number of words.
constexpr uint32_t kPaddingBytes = 3;

}  // namespace

bool KX_Msg_WaveNPC_ClientUpdateStandard::Read(Tavik_Chunk_Stream& xView) {
    xView >> m_uCutsceneHash >> m_sSkinIndex >> m_sAnimationIndex >> m_iAnimationMode >> m_fAnimationStart >>
        m_uFlags >> m_xPosition >> m_xOrientation >> m_fTrackSpeed >> m_fCutsceneTime;
    xView.SkipData(kUnusedBytes);
    xView >> m_xWeaponOrientation >> m_ucWeaponFiring;
    xView.SkipData(kPaddingBytes);
    xView >> m_iKind;
    if (xView.IsInError()) {
        *this = KX_Msg_WaveNPC_ClientUpdateStandard{};
        return false;
    }
    return true;
}

bool KX_Msg_WaveNPC_ClientUpdateStandard::Write(Tavik_Chunk_Stream& xWriter) const {
    xWriter << m_uCutsceneHash << m_sSkinIndex << m_sAnimationIndex << m_iAnimationMode << m_fAnimationStart << m_uFlags
            << m_xPosition << m_xOrientation << m_fTrackSpeed << m_fCutsceneTime;
    xWriter.WritePadding(kUnusedBytes, 0);
    xWriter << m_xWeaponOrientation << m_ucWeaponFiring;
    xWriter.WritePadding(kPaddingBytes, 0);
    xWriter << m_iKind;
    return !xWriter.IsInError();
}

bool KX_Msg_WaveNPC_ClientUpdateStandard::Read(const Tavik_Message& xMessage) {
    Tavik_Chunk_Memory_Stream xView(xMessage.m_pData, xMessage.m_pData != nullptr ? xMessage.m_uSize : 0);
    return Read(xView);
}
