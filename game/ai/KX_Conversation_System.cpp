/*
 * Plays queued lines from two conversation slots, each a linked list of pieces whose head is the
 * line in progress. AddToConversation appends to the slot that holds the handle, or claims a free
 * slot and starts the line at once. Update moves the head from speaking to finished and, once the
 * pause is over, NextPiece returns it to the shared pool and starts its successor. Until
 * Initialise or Reset has run, adding and updating do nothing.
 */
#include "game/ai/KX_Conversation_System.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"

namespace {
// The speaker's client half holds a dialogue handle while its line plays; a speaker without a client half
// has nothing left to say.
bool IsSpeaking(uint32_t speakerGuid) {
    const KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(speakerGuid);
    return twin != nullptr && twin->GetDialogueHandle() != -1;
}
}  // namespace

KX_Conversation_System::Conversation KX_Conversation_System::s_axConversations[kNumConversations];
KX_Conversation_System::Piece KX_Conversation_System::s_axPieces[kNumPieces];
KX_Conversation_System::Piece* KX_Conversation_System::s_pxFreePieces = nullptr;
uint32_t KX_Conversation_System::s_uPiecesUsed = 0;
bool KX_Conversation_System::s_bInitialised = false;
// One-off handles count down from -2, so they start clear of kNoHandle (-1). EmptyPool leaves this
// counter alone, so a Reset does not hand out earlier handles again.
int32_t KX_Conversation_System::s_iNextNewHandle = -2;
uint32_t KX_Conversation_System::s_uLinesAdded = 0;

void KX_Conversation_System::EmptyPool() {
    s_pxFreePieces = nullptr;
    // The test comes before the decrement, so the unsigned index runs from 19 down to 0 and piece
    // 0 ends up at the head of the free list.
    for (uint32_t index = kNumPieces; index-- > 0;) {
        s_axPieces[index] = Piece{};
        s_axPieces[index].m_pxNext = s_pxFreePieces;
        s_pxFreePieces = &s_axPieces[index];
    }
    s_uPiecesUsed = 0;
    for (Conversation& slot : s_axConversations) {
        slot = Conversation{};
    }
}

void KX_Conversation_System::Initialise() {
    EmptyPool();
    s_bInitialised = true;
}

void KX_Conversation_System::Reset() {
    EmptyPool();
    s_bInitialised = true;
}

void KX_Conversation_System::Shutdown() {
    EmptyPool();
    s_bInitialised = false;
}

KX_Conversation_System::Piece* KX_Conversation_System::TakePiece() {
    Piece* const piece = s_pxFreePieces;
    if (piece != nullptr) {
        s_pxFreePieces = piece->m_pxNext;
        ++s_uPiecesUsed;
        *piece = Piece{};
    }
    return piece;
}

void KX_Conversation_System::ReturnPiece(Piece* piece) {
    piece->m_pxNext = s_pxFreePieces;
    s_pxFreePieces = piece;
    --s_uPiecesUsed;
}

// Leaves the piece either speaking or finished. For a finished piece m_fTime is the moment after
// which the next may start: a dead or missing speaker costs no pause, while a pause line started
// at 10.0 holds the slot until the time has passed 11.0.
void KX_Conversation_System::StartPiece(Conversation& slot, Piece& piece) {
    const float now = Tavik_Timers::s_fLocalScaledTime;
    KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(piece.m_uSpeakerGuid);
    KX_ServerEntity_Actor* const actor = npc == nullptr ? KX_ServerEntity_Actor::s_xList.FindObject(piece.m_uSpeakerGuid) : nullptr;
    const bool alive = (npc != nullptr && npc->GetHealth() > 0.0f) || (actor != nullptr && actor->GetHealth() > 0.0f);
    if (!alive) {
        piece.m_eState = PIECE_FINISHED;
        slot.m_fTime = now;
    } else if (piece.m_uLine == kLinePause) {
        piece.m_eState = PIECE_FINISHED;
        slot.m_fTime = now + kPauseLineSeconds;
    } else {
        if (npc != nullptr) {
            npc->Speak(piece.m_uLine);
        } else {
            actor->Speak(piece.m_uLine);
        }
        piece.m_eState = PIECE_SPEAKING;
    }
}

// The slot must have a first piece. Its successor is read before ReturnPiece, which overwrites the
// link with the free list's.
void KX_Conversation_System::NextPiece(Conversation& slot) {
    Piece* const done = slot.m_pxFirst;
    slot.m_pxFirst = done->m_pxNext;
    ReturnPiece(done);
    if (slot.m_pxFirst == nullptr) {
        // Clearing the slot also gives up its handle, so another conversation can claim it.
        slot = Conversation{};
        return;
    }
    StartPiece(slot, *slot.m_pxFirst);
}

void KX_Conversation_System::AddToConversation(int32_t handle, uint32_t speakerGuid, uint32_t line) {
    ++s_uLinesAdded;
    if (!s_bInitialised || handle == kNoHandle) {
        return;
    }
    Conversation* chosen = nullptr;
    for (Conversation& slot : s_axConversations) {
        if (slot.m_iHandle == handle) {
            chosen = &slot;
            break;
        }
    }
    // Noted before the search for a free slot, because that search sets chosen too.
    const bool running = chosen != nullptr;
    for (int32_t index = 0; chosen == nullptr && index < kNumConversations; ++index) {
        if (s_axConversations[index].m_iHandle == kNoHandle) {
            chosen = &s_axConversations[index];
        }
    }
    if (chosen == nullptr) {
        return;
    }
    // Taken before the slot is claimed, so that an empty pool does not leave a handle on a slot
    // with no lines.
    Piece* const piece = TakePiece();
    if (piece == nullptr) {
        return;
    }
    piece->m_uSpeakerGuid = speakerGuid;
    piece->m_uLine = line;
    if (running) {
        // Walking the links rather than the pieces lets the new piece be stored the same way
        // whether the list is empty or not.
        Piece** tail = &chosen->m_pxFirst;
        while (*tail != nullptr) {
            tail = &(*tail)->m_pxNext;
        }
        *tail = piece;
        return;
    }
    chosen->m_iHandle = handle;
    chosen->m_fTime = 0.0f;
    chosen->m_pxFirst = piece;
    StartPiece(*chosen, *piece);
}

void KX_Conversation_System::Update() {
    if (!s_bInitialised) {
        return;
    }
    const float now = Tavik_Timers::s_fLocalScaledTime;
    for (Conversation& slot : s_axConversations) {
        if (slot.m_iHandle == kNoHandle) {
            continue;
        }
        Piece* const first = slot.m_pxFirst;
        if (first == nullptr) {
            slot = Conversation{};
            continue;
        }
        switch (first->m_eState) {
            case PIECE_SPEAKING:
                if (IsSpeaking(first->m_uSpeakerGuid)) {
                    break;
                }
                first->m_eState = PIECE_FINISHED;
                slot.m_fTime = now + kPauseAfterLine;
                break;
            case PIECE_FINISHED:
                if (now > slot.m_fTime) {
                    NextPiece(slot);
                }
                break;
            default: NextPiece(slot); break;
        }
    }
}
