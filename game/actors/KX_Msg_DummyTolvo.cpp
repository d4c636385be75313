/*
 * Streams the two decoy messages field by field; the create record is read whole or not at all,
 * while a mode record counts as read once its first word is there.
 */
#include "game/actors/KX_Msg_DummyTolvo.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_DummyTolvo_Create::Read(Tavik_DataReader& reader) {
    reader >> m_xPosition >> m_fYaw >> m_fHealth >> m_uSkin >> m_iCharacterType >> m_uSkinTextureHash;
    // The fields before the gap take 32 bytes and the gap 16, so the owner starts at byte 48.
    reader.Skip(kUnusedBytes);
    reader >> m_uOwnerGUID >> m_uDecoyMode;
    if (reader.IsInError()) {
        *this = KX_Msg_DummyTolvo_Create{};
        return false;
    }
    return true;
}

bool KX_Msg_DummyTolvo_Create::Write(Tavik_DataWriter& writer) const {
    writer << m_xPosition << m_fYaw << m_fHealth << m_uSkin << m_iCharacterType << m_uSkinTextureHash;
    writer.WriteZeros(kUnusedBytes);
    writer << m_uOwnerGUID << m_uDecoyMode;
    return !writer.IsInError();
}

bool KX_Msg_DummyTolvo_Mode::Read(Tavik_DataReader& reader) {
    *this = KX_Msg_DummyTolvo_Mode{};
    if (!reader.ReadU32(m_uMode)) {
        m_uMode = DECOY_MODE_NONE;
        return false;
    }
    // A shorter record still succeeds with its mode alone, place and yaw at their defaults; the
    // pitch is read only to reach the yaw behind it.
    if (reader.BytesLeft() >= kDataSize - kModeSize) {
        float pitch = 0.0f;
        float roll = 0.0f;
        reader.Skip(4);
        reader >> m_xPosition >> pitch >> m_fYaw >> roll;
    }
    return true;
}

bool KX_Msg_DummyTolvo_Mode::Write(Tavik_DataWriter& writer) const {
    writer << m_uMode;
    writer.WriteZeros(4);
    writer << m_xPosition << 0.0f << m_fYaw << 0.0f;
    writer.WriteZeros(4);
    return !writer.IsInError();
}
