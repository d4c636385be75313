/*
 * Carries the ready flag as one byte: Write sends exactly 1 or 0, while Read takes any nonzero
 * byte as ready and a missing one as not ready.
 */
#include "game/core/KX_Msg_LobbyReady.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_LobbyReady::Read(Tavik_DataReader& reader) {
    uint8_t ready = 0;
    if (!reader.ReadU8(ready)) {
        m_bReady = false;
        return false;
    }
    m_bReady = ready != 0;
    return true;
}

bool KX_Msg_LobbyReady::Write(Tavik_DataWriter& writer) const { return writer.WriteU8(m_bReady ? 1 : 0); }
