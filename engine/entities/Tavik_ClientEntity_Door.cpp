/*
 * Turns the door states sent by the server into positional sounds. A message's state goes through
 * HandleNewState, which compares it with the stored one and picks a one-shot sound for the change;
 * Update then keeps that sound at the door and, once it has ended, starts the loop if the door is
 * still moving. Both kinds share m_iSoundHandle, so a door has at most one sound at a time, and
 * m_bSoundLoops tells Update which kind it is.
 */
#include "engine/entities/Tavik_ClientEntity_Door.h"

#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/sound/Tavik_Sound_System.h"

Tavik_Hashed_List<Tavik_ClientEntity_Door> Tavik_ClientEntity_Door::s_xList(4);

Tavik_ClientEntity_Door::Tavik_ClientEntity_Door() {
    m_usClassification = kClassification;
    AddToUpdateableList();
    s_xList.AddToList(this);
}

Tavik_ClientEntity_Door::~Tavik_ClientEntity_Door() {
    StopSound();
    RemoveFromUpdateableList();
    s_xList.Remove(this);
}

bool Tavik_ClientEntity_Door::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == Tavik_Message_Door_ClientUpdate::kMessageID) {
        Tavik_Message_Door_ClientUpdate update;
        if (Tavik_MessageData::Read(*message, update)) {
            HandleNewState(static_cast<TAVIK_DOOR_STATES>(update.m_uState));
            ProcessClientUpdate(&update.m_xPhysical, message->m_fTime, true);
        }
        return true;
    }
    if (message->m_usID == Tavik_Msg_DoorCreate::kMessageID) {
        Tavik_Msg_DoorCreate create;
        if (Tavik_MessageData::Read(*message, create)) {
            // The sounds must be stored before the state is handled, because HandleNewState looks
            // them up in this table.
            for (uint32_t index = 0; index < kSoundCount; ++index) {
                m_auDoorSounds[index] = create.m_auSounds[index];
            }
            HandleNewState(static_cast<TAVIK_DOOR_STATES>(create.m_xUpdate.m_uState));
            ProcessClientUpdate(&create.m_xUpdate.m_xPhysical, message->m_fTime, true);
        }
        return true;
    }
    return false;
}

void Tavik_ClientEntity_Door::HandleNewState(TAVIK_DOOR_STATES state) {
    if (state == m_eState) {
        return;
    }
    // A door seen for the first time (or reset) takes the state without a sound.
    if (m_eState == TAVIK_DOOR_NONE || state == TAVIK_DOOR_NONE) {
        // A reset stops nothing here: a one-shot plays to its end, while a loop is stopped by the
        // next Update because the door no longer counts as moving.
        m_eState = state;
        return;
    }
    // Separates arriving from a change of the lock: CLOSING to LOCKED plays the closed sound,
    // CLOSED to LOCKED the locked one.
    const bool wasShut = m_eState == TAVIK_DOOR_CLOSED || m_eState == TAVIK_DOOR_LOCKED;
    switch (state) {
        case TAVIK_DOOR_CLOSED:
        case TAVIK_DOOR_LOCKED:
            if (!wasShut) {
                PlayDoorSound(SOUND_FULLY_CLOSED);
            } else if (state == TAVIK_DOOR_CLOSED) {
                // The old state can only be LOCKED here, since an unchanged state has already
                // returned.
                PlayDoorSound(SOUND_UNLOCKED);
            } else {
                PlayDoorSound(SOUND_LOCKED);
            }
            break;
        case TAVIK_DOOR_OPEN:
            PlayDoorSound(SOUND_FULLY_OPEN);
            break;
        case TAVIK_DOOR_OPENING:
            // A closing door sent back open just goes quiet: no new start sound mid-way.
            if (m_eState == TAVIK_DOOR_CLOSING) {
                // The handle is now -1, so the next Update starts the opening loop if that sound
                // is set.
                StopSound();
            } else {
                PlayDoorSound(SOUND_OPENING_STARTS);
            }
            break;
        case TAVIK_DOOR_CLOSING:
            if (m_eState == TAVIK_DOOR_OPENING) {
                StopSound();
            } else {
                PlayDoorSound(SOUND_CLOSING_STARTS);
            }
            break;
        case TAVIK_DOOR_OPEN_WHILE_LOCKED:
            // Only a report: the door itself stays as it was.
            PlayDoorSound(SOUND_REFUSED);
            // Returning skips the assignment below, so a second refusal in a row is not dropped as
            // an unchanged state and sounds again.
            return;
        default:
            break;
    }
    m_eState = state;
}

void Tavik_ClientEntity_Door::StopSound() {
    if (m_iSoundHandle != -1) {
        Tavik_Sound_System::DestroySound(m_iSoundHandle);
    }
    m_iSoundHandle = -1;
    // PlayDoorSound relies on this reset, as it never touches the flag itself.
    m_bSoundLoops = false;
}

void Tavik_ClientEntity_Door::PlayDoorSound(uint32_t index) {
    const uint32_t sound = m_auDoorSounds[index];
    if (sound == 0) {
        return;
    }
    StopSound();
    const Tavik_Vector_3 position = GetCurrentPosition();
    m_iSoundHandle = Tavik_Sound_System::Create3dSound(sound, &position, -1.0f, -1.0f);
    if (m_iSoundHandle != -1) {
        Tavik_Sound_System::PlaySound(m_iSoundHandle, false);
    }
}

void Tavik_ClientEntity_Door::PlayLoop(uint32_t index) {
    StopSound();
    const Tavik_Vector_3 position = GetCurrentPosition();
    m_iSoundHandle = Tavik_Sound_System::Create3dSound(m_auDoorSounds[index], &position, -1.0f, -1.0f);
    // On failure the handle stays -1, so Update tries again on its next call while the door moves.
    if (m_iSoundHandle != -1) {
        Tavik_Sound_System::PlaySound(m_iSoundHandle, true);
        m_bSoundLoops = true;
    }
}

void Tavik_ClientEntity_Door::Update() {
    const bool moving = m_eState == TAVIK_DOOR_OPENING || m_eState == TAVIK_DOOR_CLOSING;
    // A moving loop never ends by itself: once the door has stopped without an arrival sound to take
    // its place, it is stopped here rather than left running.
    if (m_iSoundHandle != -1 && Tavik_Sound_System::SoundIsPlaying(m_iSoundHandle) && (moving || !m_bSoundLoops)) {
        Tavik_Sound_System::SetSoundPosition(m_iSoundHandle, GetCurrentPosition(),
                                             Tavik_Sound_System::s_b3dSoundEQDefault);
        return;
    }
    if (m_eState == TAVIK_DOOR_OPENING && m_auDoorSounds[SOUND_OPENING_LOOP] != 0) {
        PlayLoop(SOUND_OPENING_LOOP);
    } else if (m_eState == TAVIK_DOOR_CLOSING && m_auDoorSounds[SOUND_CLOSING_LOOP] != 0) {
        PlayLoop(SOUND_CLOSING_LOOP);
    } else if (m_iSoundHandle != -1) {
        // Reached by a one-shot that has ended with no loop to follow, or by a loop whose door has
        // stopped.
        StopSound();
    }
}

bool Tavik_ClientEntity_Door::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    return Tavik_ClientEntity_PhysicalObject::LOSTest(input, output);
}
