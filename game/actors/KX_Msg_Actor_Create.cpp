#include "game/actors/KX_Msg_Actor_Create.h"

#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

namespace {

// Behind the flag byte the record is padded to a whole number of words.
constexpr uint32_t kPaddingBytes = 3;

}  // namespace

bool KX_Msg_Actor_Create::Read(Tavik_Chunk_Stream& xView) {
    xView >> m_xPosition >> m_fYaw >> m_fHealth >> m_uSkin >> m_iCharacterType >> m_uSkinTextureHash >>
        m_xRagdollFallDirection >> m_ucFlags;
    xView.SkipData(kPaddingBytes);
    if (xView.IsInError()) {
        *this = KX_Msg_Actor_Create{};
        return false;
    }
    return true;
}

bool KX_Msg_Actor_Create::Write(Tavik_Chunk_Stream& xWriter) const {
    xWriter << m_xPosition << m_fYaw << m_fHealth << m_uSkin << m_iCharacterType << m_uSkinTextureHash
            << m_xRagdollFallDirection << m_ucFlags;
    xWriter.WritePadding(kPaddingBytes, 0);
    return !xWriter.IsInError();
}

bool KX_Msg_Actor_Create::Read(const Tavik_Message& xMessage) {
    Tavik_Chunk_Memory_Stream xView(xMessage.m_pData, xMessage.m_pData != nullptr ? xMessage.m_uSize : 0);
    return Read(xView);
}
