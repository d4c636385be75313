#include "game/player/KX_Msg_PlayerEvents.h"

namespace {

// A short payload leaves every field at its default, so no caller acts on half a record.
template <class Payload>
bool Finish(Tavik_DataReader& reader, Payload& payload) {
    if (reader.IsInError()) {
        payload = Payload{};
        return false;
    }
    return true;
}

void ReadMatrix(Tavik_DataReader& reader, Tavik_Matrix_3x3& matrix) {
    for (auto& row : matrix.m) {
        for (float& value : row) {
            reader >> value;
        }
    }
}

void WriteMatrix(Tavik_DataWriter& writer, const Tavik_Matrix_3x3& matrix) {
    for (const auto& row : matrix.m) {
        for (const float value : row) {
            writer << value;
        }
    }
}

constexpr uint32_t kWordPadding = 3;

}  // namespace

// ---- 0x8039 ---------------------------------------------------------------------------------------------

uint32_t KX_Msg_PlayerOnlyUpdate::PackWord(float health, bool minesPlaced) {
    uint32_t value = 0;
    if (health >= static_cast<float>(kMaxHealthValue)) {
        value = kMaxHealthValue;
    } else if (health > 0.0f && health < 1.0f) {
        value = 1;
    } else if (health > 0.0f) {
        value = static_cast<uint32_t>(health);
    }
    return (value << kHealthShift) | (minesPlaced ? kMinesPlacedBit : 0u);
}

bool KX_Msg_PlayerOnlyUpdate::Read(Tavik_DataReader& reader) {
    reader >> m_uWord;
    return Finish(reader, *this);
}

bool KX_Msg_PlayerOnlyUpdate::Write(Tavik_DataWriter& writer) const {
    writer << m_uWord;
    writer.WriteZeros(kDataSize - 4);
    return !writer.IsInError();
}

// ---- 0x8002 ---------------------------------------------------------------------------------------------

bool KX_Msg_FallingDamage::Read(Tavik_DataReader& reader) {
    reader >> m_fAmplitude >> m_fFrequency >> m_fDuration >> m_fRadius >> m_uShakeID;
    return Finish(reader, *this);
}

bool KX_Msg_FallingDamage::Write(Tavik_DataWriter& writer) const {
    writer << m_fAmplitude << m_fFrequency << m_fDuration << m_fRadius << m_uShakeID;
    return !writer.IsInError();
}

// ---- 0x8062 ---------------------------------------------------------------------------------------------

bool KX_Msg_CompanionDialogue::Read(Tavik_DataReader& reader) {
    reader >> m_ucSpeaker;
    reader.Skip(kWordPadding);
    reader >> m_iDialogue >> m_ucFlags;
    reader.Skip(kWordPadding);
    reader >> m_xPosition >> m_fRange;
    return Finish(reader, *this);
}

bool KX_Msg_CompanionDialogue::Write(Tavik_DataWriter& writer) const {
    writer << m_ucSpeaker;
    writer.WriteZeros(kWordPadding);
    writer << m_iDialogue << m_ucFlags;
    writer.WriteZeros(kWordPadding);
    writer << m_xPosition << m_fRange;
    return !writer.IsInError();
}

// ---- 0x809A ---------------------------------------------------------------------------------------------

bool KX_Msg_ShowText::Read(Tavik_DataReader& reader) {
    reader >> m_uTextID >> m_uPage >> m_uSpeakerFlags;
    return Finish(reader, *this);
}

bool KX_Msg_ShowText::Write(Tavik_DataWriter& writer) const {
    writer << m_uTextID << m_uPage << m_uSpeakerFlags;
    return !writer.IsInError();
}

// ---- 0x803C ---------------------------------------------------------------------------------------------

bool KX_Msg_RideParent::Read(Tavik_DataReader& reader) {
    reader >> m_uParentGuid;
    ReadMatrix(reader, m_xOrientation);
    reader >> m_xPosition;
    return Finish(reader, *this);
}

bool KX_Msg_RideParent::Write(Tavik_DataWriter& writer) const {
    writer << m_uParentGuid;
    WriteMatrix(writer, m_xOrientation);
    writer << m_xPosition;
    return !writer.IsInError();
}

// ---- 0x8082 ---------------------------------------------------------------------------------------------

bool KX_Msg_BeginRespawn::Read(Tavik_DataReader& reader) {
    reader >> m_xPosition;
    ReadMatrix(reader, m_xOrientation);
    reader.Skip(kGapBeforeFocus);
    reader >> m_xFocus;
    return Finish(reader, *this);
}

bool KX_Msg_BeginRespawn::Write(Tavik_DataWriter& writer) const {
    writer << m_xPosition;
    WriteMatrix(writer, m_xOrientation);
    writer.WriteZeros(kGapBeforeFocus);
    writer << m_xFocus;
    writer.WriteZeros(4);
    return !writer.IsInError();
}

// ---- 0x8083 ---------------------------------------------------------------------------------------------

bool KX_Msg_RespawnOffer::Read(Tavik_DataReader& reader) {
    reader >> m_fWait >> m_uMode;
    return Finish(reader, *this);
}

bool KX_Msg_RespawnOffer::Write(Tavik_DataWriter& writer) const {
    writer << m_fWait << m_uMode;
    return !writer.IsInError();
}

// ---- 0x8096 ---------------------------------------------------------------------------------------------

bool KX_Msg_WatchVehicle::Read(Tavik_DataReader& reader) {
    reader >> m_xCameraPosition >> m_uGuid;
    return Finish(reader, *this);
}

bool KX_Msg_WatchVehicle::Write(Tavik_DataWriter& writer) const {
    writer << m_xCameraPosition << m_uGuid;
    return !writer.IsInError();
}

// ---- 0x8027 ---------------------------------------------------------------------------------------------

bool KX_Msg_RemoveHint::Read(Tavik_DataReader& reader) {
    reader.Skip(4);
    reader >> m_uHint >> m_uA >> m_uB;
    return Finish(reader, *this);
}

bool KX_Msg_RemoveHint::Write(Tavik_DataWriter& writer) const {
    writer.WriteZeros(4);
    writer << m_uHint << m_uA << m_uB;
    return !writer.IsInError();
}

// ---- 0x8032 and 0x802C ----------------------------------------------------------------------------------

bool KX_Msg_GiveItems::Read(Tavik_DataReader& reader) {
    reader >> m_uItem >> m_uCount;
    return Finish(reader, *this);
}

bool KX_Msg_GiveItems::Write(Tavik_DataWriter& writer) const {
    writer << m_uItem << m_uCount;
    return !writer.IsInError();
}

bool KX_Msg_ManufactureUnlock::Read(Tavik_DataReader& reader) {
    reader >> m_uItem >> m_uAvailable;
    return Finish(reader, *this);
}

bool KX_Msg_ManufactureUnlock::Write(Tavik_DataWriter& writer) const {
    writer << m_uItem << m_uAvailable;
    return !writer.IsInError();
}

// ---- 0x8042 ---------------------------------------------------------------------------------------------

bool KX_Msg_HitDirection::Read(Tavik_DataReader& reader) {
    reader >> m_usDirection;
    return Finish(reader, *this);
}

bool KX_Msg_HitDirection::Write(Tavik_DataWriter& writer) const {
    writer << m_usDirection;
    return !writer.IsInError();
}

// ---- 0x8063 and 0x8090 ----------------------------------------------------------------------------------

bool KX_Msg_BiochipEvent::Read(Tavik_DataReader& reader) {
    reader >> m_uCode >> m_uPlayerGuid;
    return Finish(reader, *this);
}

bool KX_Msg_BiochipEvent::Write(Tavik_DataWriter& writer) const {
    writer << m_uCode << m_uPlayerGuid;
    return !writer.IsInError();
}

bool KX_Msg_HoloDecoyRequest::Read(Tavik_DataReader& reader) {
    reader >> m_uCode >> m_fRange >> m_xFirstPosition >> m_xFirstEuler >> m_xSecondPosition >> m_xSecondEuler;
    return Finish(reader, *this);
}

bool KX_Msg_HoloDecoyRequest::Write(Tavik_DataWriter& writer) const {
    writer << m_uCode << m_fRange << m_xFirstPosition << m_xFirstEuler << m_xSecondPosition << m_xSecondEuler;
    return !writer.IsInError();
}
