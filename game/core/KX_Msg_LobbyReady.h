// A client's ready flag in the lobby (message 0x8088, 1 data byte: 1 ready, 0 not ready), sent to the
// server with the client's GUID as its source.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_LobbyReady : Tavik_Payload<KX_Msg_LobbyReady, 0x8088, 1> {
    template <class Archive> void Fields(Archive& archive) { archive(m_bReady); }

    bool m_bReady = false;
};
