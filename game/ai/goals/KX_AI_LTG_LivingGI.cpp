/*
 * Carries out a level script's orders for the companions and keeps the last order that was not a
 * dialogue, in play and in a save. ImplementBehaviour takes an order, records it where it is one
 * to keep and puts it in slot 0; Update watches that slot and resumes the record when an
 * interruption ends. The remembered id and message are shared by the order path and the save path.
 * Saving asks the kind for its flag bits, and loading hands them back.
 */
#include "game/ai/goals/KX_AI_LTG_LivingGI.h"

#include <cstring>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Behaviour.h"
#include "game/ai/goals/KX_AI_Behaviour_DazidiTopUpPlayer.h"

namespace {
template <class Goal>
KX_AI_LongTermGoal* Make(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) Goal(owner);
}

// The orders a companion remembers: the movement and fighting orders, never a dialogue. Anything else
// read back would start a behaviour from a message of another layout.
bool IsRememberableOrder(int32_t id) {
    // Takes the raw integer, so the test comes before any cast to the enum. Both ends of the range
    // are included. NONE passes because a goal that was never given an order saves that id.
    return id == KX_AI_BEHAVIOUR_NONE ||
           (id >= KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION && id <= KX_AI_BEHAVIOUR_SCR_USE_EMPLACEMENT);
}
}  // namespace

KX_AI_LTG_LivingGI::~KX_AI_LTG_LivingGI() {
    if (m_pxRememberedMessage != nullptr) {
        Tavik_Network::DestroyMessage(m_pxRememberedMessage);
    }
}

// The old copy is destroyed before the new one is made, so message must not be the remembered copy
// itself. With a null message only the id is kept.
void KX_AI_LTG_LivingGI::RememberOrder(KX_AI_BEHAVIOUR_ID id, const Tavik_Message* message) {
    m_eRememberedBehaviour = id;
    if (m_pxRememberedMessage != nullptr) {
        Tavik_Network::DestroyMessage(m_pxRememberedMessage);
        m_pxRememberedMessage = nullptr;
    }
    if (message != nullptr) {
        m_pxRememberedMessage = Tavik_Network::DuplicateMessage(message, false);
    }
}

// Slot 0 is filled after the old behaviours and actions are deleted, so the interrupted order does
// not run on beside the new one. The owner must not be null; the callers test it.
void KX_AI_LTG_LivingGI::StartOrder(KX_AI_BEHAVIOUR_ID id, Tavik_Message* message) {
    m_pxOwner->DeleteAllBehaviours();
    m_pxOwner->DeleteAllActions();
    m_pxOwner->CreateBehaviour(id, KX_AI_SLOT_0, message);
}

void KX_AI_LTG_LivingGI::ResumeRememberedOrder() {
    if (m_eRememberedBehaviour != KX_AI_BEHAVIOUR_NONE) {
        StartOrder(m_eRememberedBehaviour, m_pxRememberedMessage);
    }
}

bool KX_AI_LTG_LivingGI::SlotZeroFinished() const {
    const KX_AI_Behaviour* const behaviour = m_pxOwner->GetBehaviour(KX_AI_SLOT_0);
    return behaviour != nullptr && behaviour->IsFinished();
}

// Must match what FillInChunkBuffer writes: the base word, five words and the raw message data.
// With a 12 byte message that is 4 + 20 + 12 = 36, with none 24.
uint32_t KX_AI_LTG_LivingGI::GetChunkBufferSize() {
    return 4 + kPartBytes + (m_pxRememberedMessage != nullptr ? m_pxRememberedMessage->m_uSize : 0u);
}

bool KX_AI_LTG_LivingGI::FillInChunkBuffer(Tavik_DataWriter& writer) {
    uint32_t flags = KindFlags();
    flags |= m_bBeingScripted ? SAVE_BEING_SCRIPTED : 0u;
    flags |= m_bStopScriptingOnCombat ? SAVE_STOP_SCRIPTING_ON_COMBAT : 0u;
    const Tavik_Message* const message = m_pxRememberedMessage;
    const uint32_t size = message != nullptr ? message->m_uSize : 0u;
    bool ok = KX_AI_LongTermGoal::FillInChunkBuffer(writer);
    ok = writer.WriteU32(SaveVersion()) && ok;
    ok = writer.WriteS32(m_eRememberedBehaviour) && ok;
    ok = writer.WriteU32(flags) && ok;
    ok = writer.WriteU32(message != nullptr ? message->m_usID : 0u) && ok;
    ok = writer.WriteU32(size) && ok;
    if (size > 0) {
        ok = writer.WriteBytes(message->m_pData, size) && ok;
    }
    return ok;
}

bool KX_AI_LTG_LivingGI::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t baseVersion = 0;
    if (!reader.ReadU32(baseVersion)) {
        return false;
    }
    // Below version 3 no kind part is read: the call succeeds and the goal keeps the state it has.
    if (baseVersion < 3) {
        return true;
    }
    uint32_t version = 0;
    int32_t remembered = 0;
    uint32_t flags = 0;
    uint32_t messageId = 0;
    uint32_t size = 0;
    if (!reader.ReadU32(version) || !reader.ReadS32(remembered) || !reader.ReadU32(flags) ||
        !reader.ReadU32(messageId) || !reader.ReadU32(size)) {
        return false;
    }
    // Outside data: the id must name an order, the message fit in what is left.
    if (!IsRememberableOrder(remembered) || messageId > 0xFFFFu || size > reader.BytesLeft()) {
        return false;
    }
    // Asked before the shared fields change, so a kind that refuses leaves the remembered order
    // and the scripting bits as they were.
    if (!RestoreKindFlags(version, flags)) {
        return false;
    }
    m_bBeingScripted = (flags & SAVE_BEING_SCRIPTED) != 0;
    m_bStopScriptingOnCombat = (flags & SAVE_STOP_SCRIPTING_ON_COMBAT) != 0;
    m_eRememberedBehaviour = static_cast<KX_AI_BEHAVIOUR_ID>(remembered);
    if (m_pxRememberedMessage != nullptr) {
        Tavik_Network::DestroyMessage(m_pxRememberedMessage);
        m_pxRememberedMessage = nullptr;
    }
    // An id of 0 stands for no message, as FillInChunkBuffer writes it. size has been held to the
    // bytes left, so a wrong length cannot ask for more than the chunk has.
    Tavik_Message* message =
        messageId != 0 ? Tavik_Network::CreateMessage(static_cast<uint16_t>(messageId), size, 0, nullptr) : nullptr;
    // A message without room for the saved bytes is given up; the order id is still kept, with no
    // message.
    if (message != nullptr && size > 0 && (message->m_pData == nullptr || message->m_uSize < size)) {
        Tavik_Network::DestroyMessage(message);
        message = nullptr;
    }
    // The data is passed over whether or not a message could be had.
    if (message != nullptr && size > 0) {
        if (!reader.ReadBytes(message->m_pData, size)) {
            Tavik_Network::DestroyMessage(message);
            return false;
        }
    } else if (!reader.Skip(size)) {
        return false;
    }
    m_pxRememberedMessage = message;
    return true;
}

// ---- Dodeza and Zoru ----

void KX_AI_LTG_DodezaGI::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_DODEZA_GI, &Make<KX_AI_LTG_DodezaGI>);
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_ZORU_GI, &Make<KX_AI_LTG_ZoruGI>);
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_DAZIDI_GI, &Make<KX_AI_LTG_DazidiGI>);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_DazidiTopUpPlayer>(
        KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER, "Dazidi Top Up Player");
}

bool KX_AI_LTG_DodezaGI::RestoreKindFlags(uint32_t /*version*/, uint32_t flags) {
    // Every version holds the first one's fields; a later one is read for those.
    m_bDialogueRunning = (flags & SAVE_DIALOGUE_RUNNING) != 0;
    return true;
}

// A dialogue leaves the remembered order alone so that it can be resumed. Any other order replaces
// it and clears the dialogue flag, or Update would take the end of that order for the end of a
// dialogue and start it again.
void KX_AI_LTG_DodezaGI::ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) {
    if (m_pxOwner == nullptr || m_pxOwner->GetTeam() == nullptr) {
        return;
    }
    SetIsBeingScripted(true);
    SetStopScriptingOnCombat(false);
    if (id == KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE) {
        m_bDialogueRunning = true;
    } else {
        m_bDialogueRunning = false;
        RememberOrder(id, order);
    }
    StartOrder(id, order);
}

bool KX_AI_LTG_DodezaGI::Update() {
    if (m_pxOwner != nullptr && m_bDialogueRunning && SlotZeroFinished()) {
        m_bDialogueRunning = false;
        ResumeRememberedOrder();
    }
    return false;
}

// ---- Dazidi ----

void KX_AI_LTG_DazidiGI::SetTopUpEnabled(bool enabled) {
    m_uFlags = enabled ? (m_uFlags | FLAG_TOP_UP_ENABLED) : (m_uFlags & ~FLAG_TOP_UP_ENABLED);
}

// The bits sit elsewhere in the save word than in m_uFlags, because the top two places there
// belong to the scripting bits. Enabled and running is 0xA0000000 in memory and 0x28000000 here.
uint32_t KX_AI_LTG_DazidiGI::KindFlags() const {
    uint32_t flags = 0;
    flags |= (m_uFlags & FLAG_TOP_UP_RUNNING) != 0 ? SAVE_TOP_UP_RUNNING : 0u;
    flags |= (m_uFlags & FLAG_DIALOGUE_RUNNING) != 0 ? SAVE_DIALOGUE_RUNNING : 0u;
    flags |= (m_uFlags & FLAG_TOP_UP_ENABLED) != 0 ? SAVE_TOP_UP_ENABLED : 0u;
    return flags;
}

bool KX_AI_LTG_DazidiGI::RestoreKindFlags(uint32_t version, uint32_t flags) {
    // Version 0 kept no enabled bit; version 1, and any later one read for its fields, does.
    uint32_t restored = m_uFlags & FLAG_TOP_UP_ENABLED;
    if (version >= 1) {
        restored = (flags & SAVE_TOP_UP_ENABLED) != 0 ? FLAG_TOP_UP_ENABLED : 0u;
    }
    restored |= (flags & SAVE_TOP_UP_RUNNING) != 0 ? FLAG_TOP_UP_RUNNING : 0u;
    restored |= (flags & SAVE_DIALOGUE_RUNNING) != 0 ? FLAG_DIALOGUE_RUNNING : 0u;
    m_uFlags = restored;
    // The top-up timer is not kept: it starts again from nothing.
    m_fTopUpTimer = 0.0f;
    return true;
}

// A dialogue starts at once; one that cuts into a top-up trades the running bit for the dialogue
// bit, which makes Update resume the remembered order afterwards. Any other order that comes
// during a top-up is only recorded, and EndTopUp starts it.
void KX_AI_LTG_DazidiGI::ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) {
    if (m_pxOwner == nullptr || m_pxOwner->GetTeam() == nullptr) {
        return;
    }
    SetIsBeingScripted(true);
    SetStopScriptingOnCombat(false);
    if (id == KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE) {
        if ((m_uFlags & FLAG_TOP_UP_RUNNING) != 0) {
            m_uFlags &= ~FLAG_TOP_UP_RUNNING;
            m_uFlags |= FLAG_DIALOGUE_RUNNING;
        }
        StartOrder(id, order);
        return;
    }
    RememberOrder(id, order);
    m_uFlags &= ~FLAG_DIALOGUE_RUNNING;
    // During a top-up the order waits for its end.
    if ((m_uFlags & FLAG_TOP_UP_RUNNING) == 0) {
        StartOrder(id, order);
    }
}

// With no remembered order the resume does nothing, so the delete is what takes the top-up out of
// slot 0. At a retryTime of 5.0 and a time slice of 0.5, the tenth update brings the timer to 0
// and allows a new top-up.
void KX_AI_LTG_DazidiGI::EndTopUp(float retryTime) {
    m_pxOwner->DeleteBehaviour(KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER, KX_AI_SLOT_0);
    ResumeRememberedOrder();
    m_uFlags &= ~FLAG_TOP_UP_RUNNING;
    m_fTopUpTimer = retryTime;
}

bool KX_AI_LTG_DazidiGI::Update() {
    if (m_pxOwner == nullptr) {
        return false;
    }
    // Counts down during dialogues and top-ups too and may fall below zero; the test further down
    // asks only for <= 0.
    m_fTopUpTimer -= m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_GOAL);
    if ((m_uFlags & FLAG_DIALOGUE_RUNNING) != 0) {
        if (SlotZeroFinished()) {
            m_uFlags &= ~FLAG_DIALOGUE_RUNNING;
            ResumeRememberedOrder();
        }
        return false;
    }
    if ((m_uFlags & FLAG_TOP_UP_RUNNING) == 0) {
        // Only an enabled Dazidi starts a top-up; without one running there is nothing to end, so a
        // finished order is never started again here.
        if ((m_uFlags & FLAG_TOP_UP_ENABLED) != 0 && m_fTopUpTimer <= 0.0f &&
            KX_AI_Behaviour_DazidiTopUpPlayer::PlayerNeedsSupplies()) {
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER, KX_AI_SLOT_0, nullptr);
            m_uFlags |= FLAG_TOP_UP_RUNNING;
        }
        return false;
    }
    const KX_AI_Behaviour* const behaviour = m_pxOwner->GetBehaviour(KX_AI_SLOT_0);
    // Failure is tested before the finish, so a behaviour that reports both waits out the retry
    // time. An empty slot counts as a failure.
    if (behaviour == nullptr || behaviour->HasFailed()) {
        EndTopUp(kRetryTime);
    } else if (behaviour->IsFinished()) {
        // A top-up done: the next need is looked at straight away.
        EndTopUp(0.0f);
    }
    return false;
}
