// NPCs' short exchanges, played line by line so that lines never overlap: each line is spoken by its
// speaker, and the next starts only when the speaker has finished plus a short pause. Two conversations
// run at once at most; lines come from a fixed pool of twenty. An AI team's chatter uses the team's
// GUID as its handle; a one-off exchange takes a handle from s_iNextNewHandle (-2, -3, ...).
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Conversation_System {
public:
    static constexpr int32_t kNumConversations = 2;
    static constexpr uint32_t kNumPieces = 20;
    static constexpr int32_t kNoHandle = -1;
    // Not spoken: a one-second pause.
    static constexpr uint32_t kLinePause = 38;
    static constexpr float kPauseLineSeconds = 1.0f;
    static constexpr float kPauseAfterLine = 0.5f;

    enum PieceState : uint32_t { PIECE_QUEUED = 0, PIECE_SPEAKING = 1, PIECE_FINISHED = 2 };
    struct Piece {
        uint32_t m_uSpeakerGuid = 999;
        uint32_t m_uLine = 0;
        uint32_t m_eState = PIECE_QUEUED;
        Piece* m_pxNext = nullptr;
    };
    struct Conversation {
        int32_t m_iHandle = kNoHandle;
        Piece* m_pxFirst = nullptr;
        float m_fTime = 0.0f;
    };

    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
    // Queues a line under the handle; dropped when both slots hold other handles or no piece is free.
    static void AddToConversation(int32_t handle, uint32_t speakerGuid, uint32_t line);
    // A handle for a one-off conversation.
    static int32_t TakeNewHandle() { return s_iNextNewHandle--; }

    static const Conversation& GetConversation(int32_t slot) { return s_axConversations[slot]; }
    static uint32_t GetNumPiecesUsed() { return s_uPiecesUsed; }
    // Every line asked for, dropped or not.
    static uint32_t s_uLinesAdded;
    // The handle the next one-off conversation takes (TakeNewHandle); -2 at the start of a run.
    static int32_t s_iNextNewHandle;

private:
    static void StartPiece(Conversation& slot, Piece& piece);
    static void NextPiece(Conversation& slot);
    static Piece* TakePiece();
    static void ReturnPiece(Piece* piece);
    static void EmptyPool();

    static Conversation s_axConversations[kNumConversations];
    static Piece s_axPieces[kNumPieces];
    static Piece* s_pxFreePieces;
    static uint32_t s_uPiecesUsed;
    static bool s_bInitialised;
};
