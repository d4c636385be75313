/*
 * The constructor or, after a load, the first Update calls StartDeliverDialogue, which sets the
 * state to walking, speaking or failed. Update then drives the walk and the wait for the line's
 * end, looking the addressee up by GUID each time, so no pointer to it is kept between updates.
 * Walking leads to speaking through Speak, and speaking to done; a missing or dead addressee leads
 * to Fail at any point. Only the order itself is saved, not the progress made on it.
 */
#include "game/ai/goals/KX_AI_Behaviour_Scr_DeliverDialogue.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_Msg_AI_Orders.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"

// A null parameter means that the order's data will come from InitialiseFromChunkBuffer after
// construction, so the start has to wait for the first Update.
KX_AI_Behaviour_Scr_DeliverDialogue::KX_AI_Behaviour_Scr_DeliverDialogue(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE) {
    if (parameter == nullptr) {
        m_iState = STATE_RESTORED;
        return;
    }
    KX_Msg_AI_ScrDeliverDialogue order;
    if (!KX_AI_Behaviour_Scripted::ReadOrder(parameter, order)) {
        Fail();
    } else {
        m_uSound = order.m_uSound;
        m_uAddresseeGuid = order.m_uAddresseeGuid;
        m_uFlags = order.m_uFlags;
        m_uSpeechWord = order.m_uSpeechWord;
        m_fTalkDistanceSq = order.m_fTalkDistanceSq;
        m_iStaticMessageIndex = order.m_iStaticMessageIndex;
    }
    StartDeliverDialogue();
}

namespace {
// A body left lying where the addressee fell is no one to talk to.
bool IsAlive(const KX_ServerEntity_Actor* actor) { return actor != nullptr && actor->GetHealth() > 0.0f; }
}  // namespace

KX_AI_Behaviour_Scr_DeliverDialogue::~KX_AI_Behaviour_Scr_DeliverDialogue() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.StandStill();
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_Scr_DeliverDialogue::Fail() {
    m_bFailed = true;
    m_bFinished = true;
    m_iState = STATE_FAILED;
}

void KX_AI_Behaviour_Scr_DeliverDialogue::Speak() {
    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
        // The qualified name calls the base actor's Speak directly, whatever a derived class may
        // override.
        npc->KX_ServerEntity_Actor::Speak(m_uSound, m_uSpeechWord);
    }
    m_fSpeechTimer = 0.0f;
    // The state changes even when there is no NPC to speak; the order then ends through the normal
    // wait in Update instead of hanging.
    m_iState = STATE_SPEAKING;
}

void KX_AI_Behaviour_Scr_DeliverDialogue::StartDeliverDialogue() {
    if (m_pxOwner == nullptr) {
        return;
    }
    const KX_ServerEntity_Actor* const addressee = KX_ServerEntity_Actor::FindEntity(m_uAddresseeGuid);
    if (!IsAlive(addressee)) {
        Fail();
        return;
    }
    if ((m_uFlags & KX_Msg_AI_ScrDeliverDialogue::FLAG_WALK_UP) != 0) {
        m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
        // Timer and position are set together with the route, because Update re-plans only when
        // both the time has run out and the addressee has left this position.
        m_fRepathTimer = kRepathTime;
        m_xLastAddresseePosition = addressee->GetPosition();
        Tavik_Vector_3 point = m_xLastAddresseePosition;
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
        m_iState = STATE_WALKING;
        return;
    }
    Speak();
}

void KX_AI_Behaviour_Scr_DeliverDialogue::Update() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_AI_System& ai = *m_pxOwner;
    // The start only sets the state, so the switch below already handles the new state in this
    // same update.
    if (m_iState == STATE_RESTORED) {
        StartDeliverDialogue();
    }
    const float slice = ai.GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    if (m_fRepathTimer > 0.0f) {
        m_fRepathTimer -= slice;
    }
    const KX_ServerEntity_Actor* const addressee = KX_ServerEntity_Actor::FindEntity(m_uAddresseeGuid);
    // Tested before the switch, so an addressee that dies during the walk or in the middle of the
    // line fails the order, and no static messages are sent.
    if (!IsAlive(addressee)) {
        Fail();
        return;
    }
    const Tavik_Vector_3 addresseePosition = addressee->GetPosition();
    const Tavik_Vector_3 toAddressee = addresseePosition - ai.GetPosition();
    const float distanceSq = toAddressee.LengthSquared();
    switch (m_iState) {
        // A move of 0.5 units gives 0.25 and keeps the route; a move of 1 unit gives 1.0 and
        // re-plans it, at most about once a second.
        case STATE_WALKING:
            // A walk that ended short (no route) waits for the addressee to move before it is re-planned.
            if (m_fRepathTimer <= 0.0f && (addresseePosition - m_xLastAddresseePosition).LengthSquared() >= kRepathDistanceSq) {
                m_fRepathTimer = kRepathTime;
                m_xLastAddresseePosition = addresseePosition;
                Tavik_Vector_3 point = addresseePosition;
                ai.CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
            }
            // Both sides are squares: a talk distance of 3 units is held as 9. The walk must be
            // deleted before speaking, or it would carry the NPC on past the addressee.
            if (distanceSq < m_fTalkDistanceSq) {
                ai.DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                Speak();
            }
            break;
        case STATE_SPEAKING: {
            ai.GetMovementSystem().RotateToDirection(toAddressee, false);
            m_fSpeechTimer += slice;
            // For the first half second the dialogue handle is not looked at, so a handle still at
            // -1 just after Speak is not taken for a line that has ended.
            if (m_fSpeechTimer > kLeastSpeechTime) {
                const KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(ai.GetGuid());
                // Without a client twin there is no playback to wait for, so the line counts as
                // played.
                if (twin == nullptr || twin->GetDialogueHandle() == -1) {
                    m_bFinished = true;
                    m_iState = STATE_DONE;
                    // Sent once, since the state is already done; an index of -1 means that the
                    // order named no messages.
                    if ((m_uFlags & KX_Msg_AI_ScrDeliverDialogue::FLAG_SEND_STATIC_MESSAGES) != 0 &&
                        m_iStaticMessageIndex > -1) {
                        if (KX_ServerActor_NPC* const npc = ai.GetOwnerNPC()) {
                            npc->SendAITriggeredStaticMessages(m_iStaticMessageIndex);
                        }
                    }
                }
            }
            break;
        }
        case STATE_FAILED:
        case STATE_RESTORED:
        case STATE_DONE:
            break;
        default:
            Fail();
            break;
    }
}

// Seven fields of four bytes make the 28 of kChunkBytes, so a new field needs a new size and
// version. State and timers are left out: a restored order walks up again or speaks its line from
// the beginning.
bool KX_AI_Behaviour_Scr_DeliverDialogue::FillInChunkBuffer(Tavik_DataWriter& writer) {
    writer << kChunkVersion << m_uSound << m_uAddresseeGuid << m_uFlags << m_uSpeechWord << m_fTalkDistanceSq
           << m_iStaticMessageIndex;
    return !writer.IsInError();
}

// Fields are read into locals and copied only when the whole chunk was read, so a short chunk
// leaves the members untouched. Version 1 has no speech word, which then stays 0; reading one
// would shift the two fields after it.
bool KX_AI_Behaviour_Scr_DeliverDialogue::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // Only versions 1 and 2 are known; another cannot be passed over.
    if (version != 1 && version != kChunkVersion) {
        reader.SetError();
        return false;
    }
    uint32_t sound = 0;
    uint32_t addressee = 999;
    uint32_t flags = 0;
    uint32_t speechWord = 0;
    float talkDistanceSq = 0.0f;
    int32_t index = -1;
    reader >> sound >> addressee >> flags;
    if (version == kChunkVersion) {
        reader >> speechWord;
    }
    reader >> talkDistanceSq >> index;
    if (reader.IsInError()) {
        return false;
    }
    m_uSound = sound;
    m_uAddresseeGuid = addressee;
    m_uFlags = flags;
    m_uSpeechWord = speechWord;
    m_fTalkDistanceSq = talkDistanceSq;
    m_iStaticMessageIndex = index;
    return true;
}
