#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"

#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

bool Tavik_Msg_ServerCutsceneActorHierarchy::Read(Tavik_Chunk_Stream& xView) {
    xView >> m_uCutsceneHash >> m_sSkinIndex >> m_sAnimationIndex >> m_iAnimationMode >> m_fAnimationStart >>
        m_uFlags >> m_xPosition >> m_xOrientation >> m_fTrackSpeed >> m_fCutsceneTime >> m_uTextureHash;
    if (xView.IsInError()) {
        *this = Tavik_Msg_ServerCutsceneActorHierarchy{};
        return false;
    }
    return true;
}

bool Tavik_Msg_ServerCutsceneActorHierarchy::Write(Tavik_Chunk_Stream& xWriter) const {
    xWriter << m_uCutsceneHash << m_sSkinIndex << m_sAnimationIndex << m_iAnimationMode << m_fAnimationStart << m_uFlags
            << m_xPosition << m_xOrientation << m_fTrackSpeed << m_fCutsceneTime << m_uTextureHash;
    return !xWriter.IsInError();
}

bool Tavik_Msg_ServerCutsceneActorHierarchy::Read(const Tavik_Message& xMessage) {
    Tavik_Chunk_Memory_Stream xView(xMessage.m_pData, xMessage.m_pData != nullptr ? xMessage.m_uSize : 0);
    return Read(xView);
}
