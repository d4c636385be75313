/*
 * Turns the actor event records into message bytes and back. Each Write streams its fields in the
 * order in which the matching Read takes them, so the two must change together, and with them the
 * Fields list of the record. Single stream steps are not checked: an error stays in the reader or
 * writer and is looked at once at the end, for the reads through Finish.
 */
#include "game/actors/KX_Msg_ActorEvents.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

namespace {

// The respawn record's two bytes of padding keep it a whole number of words.
constexpr uint32_t kRespawnPaddingBytes = 2;

// A short payload leaves every field at its default, so no caller acts on half a record.
template <class Payload>
bool Finish(Tavik_DataReader& reader, Payload& payload) {
    if (reader.IsInError()) {
        // Also discards the fields that were read before the data ran out; a death record's
        // killer, for example, goes back to 999 and not to 0.
        payload = Payload{};
        return false;
    }
    return true;
}

}  // namespace

bool KX_Msg_Actor_Death::Read(Tavik_DataReader& reader) {
    reader >> m_xShotDirection >> m_uWeapon >> m_uKillerGuid >> m_iBone;
    return Finish(reader, *this);
}

bool KX_Msg_Actor_Death::Write(Tavik_DataWriter& writer) const {
    writer << m_xShotDirection << m_uWeapon << m_uKillerGuid << m_iBone;
    return !writer.IsInError();
}

bool KX_Msg_Actor_Respawn::Read(Tavik_DataReader& reader) {
    // Position and angles take 12 bytes each, the health 4 and the two flag bytes 2, which makes
    // 30; the padding brings the record to 32.
    reader >> m_xPosition >> m_xEuler.x >> m_xEuler.y >> m_xEuler.z >> m_fHealth >> m_ucFlags >> m_ucStayInactive;
    reader.Skip(kRespawnPaddingBytes);
    return Finish(reader, *this);
}

bool KX_Msg_Actor_Respawn::Write(Tavik_DataWriter& writer) const {
    writer << m_xPosition << m_xEuler.x << m_xEuler.y << m_xEuler.z << m_fHealth << m_ucFlags << m_ucStayInactive;
    writer.WriteZeros(kRespawnPaddingBytes);
    return !writer.IsInError();
}

bool KX_Msg_Actor_Speech::Read(Tavik_DataReader& reader) {
    reader >> m_uWhat >> m_uMode >> m_uParameter;
    return Finish(reader, *this);
}

bool KX_Msg_Actor_Speech::Write(Tavik_DataWriter& writer) const {
    writer << m_uWhat << m_uMode << m_uParameter;
    return !writer.IsInError();
}

bool KX_Msg_NPC_Status::Read(Tavik_DataReader& reader) {
    reader >> m_ucStatus;
    return Finish(reader, *this);
}

bool KX_Msg_NPC_Status::Write(Tavik_DataWriter& writer) const {
    writer << m_ucStatus;
    return !writer.IsInError();
}

bool KX_Msg_Actor_ThrownGrenade::Read(Tavik_DataReader& reader) {
    reader >> m_xVelocity >> m_xPosition;
    return Finish(reader, *this);
}

bool KX_Msg_Actor_ThrownGrenade::Write(Tavik_DataWriter& writer) const {
    writer << m_xVelocity << m_xPosition;
    return !writer.IsInError();
}
