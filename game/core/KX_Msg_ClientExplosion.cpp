#include "game/core/KX_Msg_ClientExplosion.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

namespace {

// Behind the burning flag the record is padded to a whole number of words.
constexpr uint32_t kPaddingBytes = 3;

}  // namespace

bool KX_Msg_ClientExplosion::Read(Tavik_DataReader& reader) {
    reader >> m_xCentre >> m_fRadius >> m_fTotalDamage >> m_ucBurning;
    reader.Skip(kPaddingBytes);
    if (reader.IsInError()) {
        *this = KX_Msg_ClientExplosion{};
        return false;
    }
    return true;
}

bool KX_Msg_ClientExplosion::Write(Tavik_DataWriter& writer) const {
    writer << m_xCentre << m_fRadius << m_fTotalDamage << m_ucBurning;
    writer.WriteZeros(kPaddingBytes);
    return !writer.IsInError();
}
