#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorShape.h"

#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

bool Tavik_Msg_ServerCutsceneActorShape::Read(Tavik_Chunk_Stream& xView) {
    xView >> m_uCutsceneHash >> m_uShapeHash >> m_xPosition >> m_xOrientation >> m_fCutsceneTime;
    if (xView.IsInError()) {
        *this = Tavik_Msg_ServerCutsceneActorShape{};
        return false;
    }
    return true;
}

bool Tavik_Msg_ServerCutsceneActorShape::Write(Tavik_Chunk_Stream& xWriter) const {
    xWriter << m_uCutsceneHash << m_uShapeHash << m_xPosition << m_xOrientation << m_fCutsceneTime;
    return !xWriter.IsInError();
}

bool Tavik_Msg_ServerCutsceneActorShape::Read(const Tavik_Message& xMessage) {
    Tavik_Chunk_Memory_Stream xView(xMessage.m_pData, xMessage.m_pData != nullptr ? xMessage.m_uSize : 0);
    return Read(xView);
}
