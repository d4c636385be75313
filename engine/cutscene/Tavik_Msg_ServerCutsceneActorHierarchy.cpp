/*
 * Moves the 60 data bytes of a skinned actor's state between the wire and the record. Read and
 * Write must keep the same field order, which is also the order of Fields.
 */
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool Tavik_Msg_ServerCutsceneActorHierarchy::Read(Tavik_DataReader& reader) {
    reader >> m_uCutsceneHash >> m_sSkinIndex >> m_sAnimationIndex >> m_iAnimationMode >> m_fAnimationStart >>
        m_uFlags >> m_xPosition >> m_xOrientation >> m_fTrackSpeed >> m_fCutsceneTime >> m_uTextureHash;
    // A short payload can fill some fields before the error, so all return to their defaults.
    if (reader.IsInError()) {
        *this = Tavik_Msg_ServerCutsceneActorHierarchy{};
        return false;
    }
    return true;
}

bool Tavik_Msg_ServerCutsceneActorHierarchy::Write(Tavik_DataWriter& writer) const {
    writer << m_uCutsceneHash << m_sSkinIndex << m_sAnimationIndex << m_iAnimationMode << m_fAnimationStart << m_uFlags
            << m_xPosition << m_xOrientation << m_fTrackSpeed << m_fCutsceneTime << m_uTextureHash;
    return !writer.IsInError();
}
