/*
 * Reads and writes the actor create record in one fixed order, so a field added to Read must also
 * go into Write and the record's Fields list.
 */
#include "game/actors/KX_Msg_Actor_Create.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

namespace {

// Behind the flag byte the record is padded to a whole number of words.
constexpr uint32_t kPaddingBytes = 3;

}  // namespace

bool KX_Msg_Actor_Create::Read(Tavik_DataReader& reader) {
    // Five 4-byte fields, two 12-byte vectors and the flag byte make 45 bytes; the padding
    // completes the 48.
    reader >> m_xPosition >> m_fYaw >> m_fHealth >> m_uSkin >> m_iCharacterType >> m_uSkinTextureHash >>
        m_xRagdollFallDirection >> m_ucFlags;
    reader.Skip(kPaddingBytes);
    if (reader.IsInError()) {
        *this = KX_Msg_Actor_Create{};
        return false;
    }
    return true;
}

bool KX_Msg_Actor_Create::Write(Tavik_DataWriter& writer) const {
    writer << m_xPosition << m_fYaw << m_fHealth << m_uSkin << m_iCharacterType << m_uSkinTextureHash
            << m_xRagdollFallDirection << m_ucFlags;
    writer.WriteZeros(kPaddingBytes);
    return !writer.IsInError();
}
