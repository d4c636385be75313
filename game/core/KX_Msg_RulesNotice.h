// A game-rules notice (message 0x808C) for every client: which notice (0 lives remaining, 1 minutes of the
// time limit remaining, 2 seconds until the level restarts) and its value. The rules, the client and the
// tests share this layout of 8 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_RulesNotice : Tavik_Payload<KX_Msg_RulesNotice, 0x808C, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uKind, m_uValue); }

    uint32_t m_uKind = 0;
    uint32_t m_uValue = 0;
};
