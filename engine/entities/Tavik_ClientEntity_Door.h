// The client half of a door: it follows the door state the server sends and plays the nine door
// sounds from the changes (opening, the loop while moving, arrival, lock, unlock, a refused open).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"

struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;

class Tavik_ClientEntity_Door : public virtual Tavik_Entity, public virtual Tavik_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 19;
    static constexpr uint32_t kSoundCount = 9;

    // Which sound plays when.
    enum Sound : uint32_t {
        SOUND_OPENING_STARTS = 0,
        SOUND_OPENING_LOOP = 1,
        SOUND_FULLY_OPEN = 2,
        SOUND_CLOSING_STARTS = 3,
        SOUND_CLOSING_LOOP = 4,
        SOUND_FULLY_CLOSED = 5,
        SOUND_LOCKED = 6,
        SOUND_UNLOCKED = 7,
        SOUND_REFUSED = 8,
    };

    Tavik_ClientEntity_Door();
    ~Tavik_ClientEntity_Door() override;

    // Message 84 (the update) and 114 (the create record with the sounds): the state, then the
    // physical-object record. Both answer true, a short record included (it is ignored); every other
    // message answers false.
    bool HandleMessage(const Tavik_Message* message) override;
    // Keeps a playing door sound at the door and runs the moving loop while nothing else plays.
    void Update() override;
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;

    void HandleNewState(TAVIK_DOOR_STATES state);

    TAVIK_DOOR_STATES GetState() const { return m_eState; }
    int32_t GetSoundHandle() const { return m_iSoundHandle; }
    uint32_t GetSound(uint32_t index) const { return index < kSoundCount ? m_auDoorSounds[index] : 0; }

    static Tavik_Hashed_List<Tavik_ClientEntity_Door> s_xList;

private:
    // Starts door sound k at the door; an unset sound leaves whatever plays alone.
    void PlayDoorSound(uint32_t index);
    // Starts the moving loop of sound k at the door.
    void PlayLoop(uint32_t index);
    void StopSound();

    uint32_t m_auDoorSounds[kSoundCount]{};
    TAVIK_DOOR_STATES m_eState = TAVIK_DOOR_NONE;
    int32_t m_iSoundHandle = -1;
    bool m_bSoundLoops = false;  // the live sound is a moving loop
};
