// The client update (message 84) of a take-focus object: the usable static object's 68 bytes and the
// holder at 68, sent on any change. No entity type registers this 72-byte layout alone; the gun
// emplacements extend it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

class Tavik_NetMsg;

struct KX_Msg_TakeFocusObject_ClientUpdate
    : Tavik_Payload<KX_Msg_TakeFocusObject_ClientUpdate, 84, 72, Tavik_ShortRead::RESET> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPhysical, m_uUsableFlags, m_uHolderGUID); }

    static constexpr uint8_t kFieldCount = 13;
    static constexpr uint8_t kOffsetHolder = 68;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;  // bytes 0 to 63
    uint32_t m_uUsableFlags = 0;                            // 64
    uint32_t m_uHolderGUID = 999;                           // 68

    // The usable static object's twelve fields, then the holder. False when the descriptor has no room.
    static bool RegisterFields(Tavik_NetMsg* descriptor);
};
