#include "game/core/KX_Msg_ClientExplosion.h"

#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

namespace {

// Behind the burning flag the record is padded to a whole number of words.
constexpr uint32_t kPaddingBytes = 3;

}  // namespace

bool KX_Msg_ClientExplosion::Read(Tavik_Chunk_Stream& xView) {
    xView >> m_xCentre >> m_fRadius >> m_fTotalDamage >> m_ucBurning;
    xView.SkipData(kPaddingBytes);
    if (xView.IsInError()) {
        *this = KX_Msg_ClientExplosion{};
        return false;
    }
    return true;
}

bool KX_Msg_ClientExplosion::Write(Tavik_Chunk_Stream& xWriter) const {
    xWriter << m_xCentre << m_fRadius << m_fTotalDamage << m_ucBurning;
    xWriter.WritePadding(kPaddingBytes, 0);
    return !xWriter.IsInError();
}

bool KX_Msg_ClientExplosion::Read(const Tavik_Message& xMessage) {
    Tavik_Chunk_Memory_Stream xView(xMessage.m_pData, xMessage.m_uSize);
    return Read(xView);
}
