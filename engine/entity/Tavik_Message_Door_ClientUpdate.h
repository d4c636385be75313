// What a door tells its clients: the state they play door sounds from, carried after the 64-byte
// physical-object record in the door's update (message 84, 68 bytes) and, with the nine sound
// identifiers, in its create message (114, 104 bytes).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

// The door's state as clients see it (three bits on the wire).
enum TAVIK_DOOR_STATES : uint32_t {
    TAVIK_DOOR_NONE = 0,  // never sent; a new client door starts here
    TAVIK_DOOR_OPEN = 1,
    TAVIK_DOOR_CLOSED = 2,
    TAVIK_DOOR_LOCKED = 3,
    TAVIK_DOOR_OPENING = 4,
    TAVIK_DOOR_CLOSING = 5,
    // An open command was refused because the door is locked: sent once instead of the state.
    TAVIK_DOOR_OPEN_WHILE_LOCKED = 6,
};

struct Tavik_Message_Door_ClientUpdate : Tavik_FieldRecord<Tavik_Message_Door_ClientUpdate> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPhysical, m_uState); }

    static constexpr uint16_t kMessageID = 84;
    static constexpr uint16_t kClassification = 19;
    static constexpr uint8_t kDataSize = 68;
    static constexpr uint8_t kFieldCount = 12;
    static constexpr uint8_t kStateBits = 3;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    uint32_t m_uState = TAVIK_DOOR_NONE;

    // Makes the descriptor for (id, classification). False when it could not be made (it is then not
    // left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};

// Message 114: the update's 68 bytes, then the nine door sounds.
struct Tavik_Msg_DoorCreate : Tavik_FieldRecord<Tavik_Msg_DoorCreate> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xUpdate, m_auSounds); }

    static constexpr uint16_t kMessageID = 114;
    static constexpr uint8_t kDataSize = 104;
    static constexpr uint32_t kSoundCount = 9;

    Tavik_Message_Door_ClientUpdate m_xUpdate;
    uint32_t m_auSounds[kSoundCount]{};
};
