/*
 * Turns the team's messages into positional sound without drawing anything. Create, state and
 * member messages change the member slots, the sound count and a pending state, and Update acts on
 * that state later, once at least one member exists on this client. Update refreshes the centroid
 * first, then starts the sounds of the pending state there, and moves the running loops along. A
 * loop handle of -1 means no sound, and a member slot of kNone means no drone.
 */
#include "game/machines/KX_ClientEntity_DecapitatorTeam.h"

#include <bit>
#include <new>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"

namespace {

// The stored spread of the loops' pitch, a little under 0.1.
constexpr float kPitchSpread = std::bit_cast<float>(0x3DCCCCC8u);

}  // namespace

KX_ClientEntity_DecapitatorTeam::KX_ClientEntity_DecapitatorTeam(const Tavik_Message& /*message*/) {
    m_usClassification = kClassification;
    // The member array has no initialiser of its own, so each slot must be marked empty before a
    // message or a lookup reads it.
    for (uint32_t& member : m_auMembers) {
        member = kNone;
    }
    AddToUpdateableList();
}

KX_ClientEntity_DecapitatorTeam::~KX_ClientEntity_DecapitatorTeam() {
    StopLoopsFrom(0);
    RemoveFromUpdateableList();
}

KX_ClientEntity_DecapitatorTeam* KX_ClientEntity_DecapitatorTeam::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_DecapitatorTeam_Create>(message)) {
        return nullptr;
    }
    KX_ClientEntity_DecapitatorTeam* const team = new (std::nothrow) KX_ClientEntity_DecapitatorTeam(*message);
    if (team != nullptr) {
        team->HandleMessage(message);
    }
    return team;
}

uint8_t KX_ClientEntity_DecapitatorTeam::SoundCountFor(uint8_t members) {
    // Half the members, rounded up: 1 or 2 drones give 1 loop, 3 give 2, and 12 give 6, which is
    // cut to 3. The sum is made in 32 bits, so 255 members cannot wrap to 0.
    const uint32_t count = (static_cast<uint32_t>(members) + 1) / 2;
    return static_cast<uint8_t>(count < kMaxLoops ? count : kMaxLoops);
}

void KX_ClientEntity_DecapitatorTeam::StopLoopsFrom(uint32_t first) {
    for (uint32_t index = first; index < kMaxLoops; ++index) {
        // Resetting the handle after the sound is destroyed keeps a later call from destroying it
        // twice and lets Update skip it.
        if (m_aiLoops[index] != -1) {
            Tavik_Sound_System::DestroySound(m_aiLoops[index]);
            m_aiLoops[index] = -1;
        }
    }
}

bool KX_ClientEntity_DecapitatorTeam::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return Tavik_Entity::HandleMessage(message);
    }
    switch (message->m_usID) {
        case KX_Msg_DecapitatorTeam_Create::kMessageID: {
            KX_Msg_DecapitatorTeam_Create create;
            if (!Tavik_MessageData::Read(*message, create)) {
                return true;
            }
            // The count starts again from zero, so a second create message replaces the members
            // instead of adding to them.
            m_ucLiveMembers = 0;
            for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
                m_auMembers[slot] = create.m_auMembers[slot];
                m_ucLiveMembers = static_cast<uint8_t>(m_ucLiveMembers + (m_auMembers[slot] != kNone ? 1 : 0));
            }
            m_ucSoundCount = SoundCountFor(m_ucLiveMembers);
            m_bHidden = create.m_ucHidden != 0;
            // The state is kept for Update, because the drones may not exist here yet and the
            // sounds need their centroid.
            m_uPendingState = create.m_uState;
            return true;
        }
        case KX_Msg_DecapitatorTeam_State::kMessageID: {
            KX_Msg_DecapitatorTeam_State state;
            if (!Tavik_MessageData::Read(*message, state)) {
                return true;
            }
            // Any state but 0 reveals the team. State 0 leaves the hidden flag as it was.
            if (state.m_uState != 0) {
                m_bHidden = false;
            }
            // One state is held at a time: if two arrive before Update acts, the later one
            // replaces the earlier, whose sounds are not played.
            m_uPendingState = state.m_uState;
            return true;
        }
        case KX_Msg_DecapitatorTeam_MemberDestroyed::kMessageID: {
            KX_Msg_DecapitatorTeam_MemberDestroyed destroyed;
            if (Tavik_MessageData::Read(*message, destroyed)) {
                DecapitatorDestroyed(destroyed.m_uGuid);
            }
            return true;
        }
        default:
            return Tavik_Entity::HandleMessage(message);
    }
}

void KX_ClientEntity_DecapitatorTeam::DecapitatorDestroyed(uint32_t guid) {
    // Only a drone the team holds lowers the count: a drone whose record names a team that does not
    // list it is reported too, and counting it would wrap the count round to a full swarm's sounds.
    bool found = false;
    for (uint32_t& member : m_auMembers) {
        // An empty slot holds kNone, so without the second test a GUID of 999 would match an empty
        // slot and lower the count.
        if (member == guid && guid != kNone) {
            member = kNone;
            found = true;
            break;
        }
    }
    if (!found) {
        return;
    }
    if (m_ucLiveMembers > 0) {
        --m_ucLiveMembers;
    }
    m_ucSoundCount = SoundCountFor(m_ucLiveMembers);
    // From 5 drones to 4 the count falls from 3 loops to 2, so the loop at index 2 stops. From 4
    // to 3 it stays at 2 and nothing stops.
    StopLoopsFrom(m_ucSoundCount);
}

void KX_ClientEntity_DecapitatorTeam::RecomputeCentroid() {
    Tavik_Vector_3 sum;
    uint32_t count = 0;
    for (uint32_t member : m_auMembers) {
        if (const KX_ClientEntity_PhysicalObject* const drone = KX_ClientEntity_PhysicalObject::s_xList.FindObject(member)) {
            sum += drone->GetCurrentPosition();
            ++count;
        }
    }
    // With no member found the centroid returns to the default vector, which also avoids a
    // division by zero.
    m_xCentroid = count > 0 ? sum / static_cast<float>(count) : Tavik_Vector_3();
}

void KX_ClientEntity_DecapitatorTeam::Update() {
    // The timer starts at zero and also runs while the team waits for its members, so the first
    // centroid is computed in the same update that first finds one.
    if (m_fCentroidTimer > 0.0f) {
        m_fCentroidTimer -= Tavik_Timers::s_fGameTime;
    }
    // Once a member has been found this stays true, so later losses do not hold back a new state.
    // Until then the pending state waits.
    if (!m_bMembersSeen) {
        for (uint32_t member : m_auMembers) {
            if (KX_ClientEntity_PhysicalObject::s_xList.FindObject(member) != nullptr) {
                m_bMembersSeen = true;
                break;
            }
        }
        if (!m_bMembersSeen) {
            return;
        }
    }
    // This must come before the state is acted on, since the new sounds start at the centroid.
    if (m_fCentroidTimer <= 0.0f) {
        m_fCentroidTimer = kCentroidPeriod;
        RecomputeCentroid();
    }
    if (m_uPendingState != kStateDone) {
        ImplementState(m_uPendingState);
        m_uPendingState = kStateDone;
    }
    // The loops are placed in each update, although the centroid itself changes at most once per
    // period.
    for (int32_t loop : m_aiLoops) {
        if (loop != -1) {
            Tavik_Sound_System::SetSoundPosition(loop, m_xCentroid, Tavik_Sound_System::s_b3dSoundEQDefault);
        }
    }
}

void KX_ClientEntity_DecapitatorTeam::ImplementState(uint32_t state) {
    uint32_t loop = 0;
    uint32_t oneShot = 0;
    switch (state) {
        case 0:
            loop = kLoopDormant;
            break;
        case 1:
            loop = kLoopSearching;
            oneShot = kShotSearching;
            break;
        case 2:
            loop = kLoopAttacking;
            oneShot = kShotAttacking;
            break;
        default:
            // Scrambled, or a state from outside that names none: the sounds stay as they are.
            return;
    }
    if (oneShot != 0 && m_ucSoundCount > 0 && !m_bHidden) {
        Tavik_Sound_System::PlayOneShotSound(oneShot, &m_xCentroid, -1.0f, -1.0f, 1.0f, 1.0f);
    }
    // The clamp keeps the index inside the handle array whatever the stored count is.
    const uint32_t count = m_ucSoundCount < kMaxLoops ? m_ucSoundCount : kMaxLoops;
    for (uint32_t index = 0; index < count; ++index) {
        // The loop of the previous state has to go before its handle is overwritten, or nothing
        // could stop it later. For a hidden team this is the whole effect: the old loops end and
        // no new ones begin.
        if (m_aiLoops[index] != -1) {
            Tavik_Sound_System::DestroySound(m_aiLoops[index]);
            m_aiLoops[index] = -1;
        }
        if (!m_bHidden) {
            m_aiLoops[index] = Tavik_Sound_System::PlayLoopingSound(loop, &m_xCentroid, -1.0f, -1.0f);
            // Drawn whether or not a voice was free, so the shared sequence does not depend on the mixer.
            const float pitch = 0.95f + kPitchSpread * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
            // A draw of 0.5 gives a pitch of about 1.0. The loops draw separately, so they need
            // not sound in unison.
            if (m_aiLoops[index] != -1) {
                Tavik_Sound_System::SetSoundPitch(m_aiLoops[index], pitch);
            }
        }
    }
}
