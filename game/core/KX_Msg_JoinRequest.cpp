#include "game/core/KX_Msg_JoinRequest.h"

#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_JoinRequest::Write(Tavik_DataWriter& writer) const {
    // Checked before anything is written, because Fields would clamp the count to four and drop
    // the other players.
    if (m_uPlayerCount > kMaxPlayers) {
        writer.SetError();
        return false;
    }
    return Tavik_FieldList::Write(writer, *this);
}
