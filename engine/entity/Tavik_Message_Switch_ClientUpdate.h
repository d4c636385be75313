// The replicated layout of a switch's update record (message 84, classification 23): the 64-byte
// physical-object record, then a float at 64 sent when it changes by more than 0.1 and a word at 68
// sent on any change. The entity system registers it when it first meets the pair; the engine has no
// switch entity of its own that sends it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

struct Tavik_Message_Switch_ClientUpdate : Tavik_FieldRecord<Tavik_Message_Switch_ClientUpdate> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPhysical, m_fValue, m_uState); }

    static constexpr uint8_t kDataSize = 72;
    static constexpr uint8_t kFieldCount = 13;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    float m_fValue = 0.0f;
    uint32_t m_uState = 0;

    // Makes the descriptor for (id, classification). False when it could not be made (it is then not
    // left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
