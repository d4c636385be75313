// A local player's contextual moves (climbing, vaulting, rolling, using objects...): the system owns
// every move of the player's move graph, polls the registered ones in registration order and runs at
// most one at a time; the running move's flag word tells the player what it allows.
// The moves themselves are not built yet and never ask to start, so a move runs only when one is
// started directly.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_ClientActor_Player;
class KX_Player_Move;

class KX_Player_Movement_System {
public:
    // Bits of the running move's flag word.
    static constexpr uint16_t kMoveAllowsFiring = 0x0004;
    static constexpr uint16_t kMoveAllowsHealthPack = 0x0008;
    static constexpr uint16_t kMoveAllowsSniping = 0x0020;
    static constexpr uint16_t kMoveTakesOrientation = 0x0040;
    static constexpr uint16_t kMoveAllowsTurning = 0x0200;
    static constexpr uint16_t kMoveToggledByAnimFlag = 0x4000;
    // Moves the system can own: the polled ones and the follow-ups together.
    static constexpr uint32_t kMaxMoves = 32;

    explicit KX_Player_Movement_System(KX_ClientActor_Player* player) : m_pxPlayer(player) {}
    ~KX_Player_Movement_System();
    KX_Player_Movement_System(const KX_Player_Movement_System&) = delete;
    KX_Player_Movement_System& operator=(const KX_Player_Movement_System&) = delete;

    // Takes ownership of a move and polls it after the moves registered before it. False (the move is
    // freed) when the system is full; a null move is refused.
    bool AddMove(KX_Player_Move* move);
    // Takes ownership of a move that is reached only as another move's follow-up; never polled.
    bool AddFollowUpMove(KX_Player_Move* move);
    uint32_t GetNumRegisteredMoves() const { return m_uNumRegistered; }
    KX_Player_Move* GetRegisteredMove(uint32_t index) const;
    uint32_t GetNumMoves() const { return m_uNumMoves; }
    // The owned move of that name (registered or follow-up); null when there is none.
    KX_Player_Move* FindMove(const char* name) const;

    // Runs the current move, or starts the first registered move that asks to.
    void Update();
    // Stops the running move.
    void Reset();
    void HandlePlayerDeath();
    // Starts a move at once (ending the running one).
    void StartMove(KX_Player_Move* move);

    bool IsMoveInProgress() const { return m_pxCurrentMove != nullptr; }
    KX_Player_Move* GetCurrentMove() const { return m_pxCurrentMove; }
    bool MoveAllowsPosing() const;
    // The running move's flag word; 0 without a move.
    uint16_t GetRunningMoveFlags() const;
    // Flips a bit of the running move's flag word; nothing without a move.
    void ToggleRunningMoveFlags(uint16_t bits);
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    // Non-zero while a move holds the player's motion animations.
    uint8_t GetMotionHold() const { return 0; }

    // Whether the player can stand at its current place: true when the standing box fits there
    // (mustCrouch false), or the crouched box does (mustCrouch true); `place` is where to stand.
    bool CanPlayerStandAtPosition(Tavik_Vector_3& place, bool& mustCrouch) const;
    // Where a step-out that leaves cover should end.
    void SetHuggingAbortPos(const Tavik_Vector_3& place) { m_xHuggingAbortPos = place; }
    const Tavik_Vector_3& GetHuggingAbortPos() const { return m_xHuggingAbortPos; }

    KX_ClientActor_Player* GetPlayer() const { return m_pxPlayer; }

private:
    bool Own(KX_Player_Move* move);

    KX_ClientActor_Player* m_pxPlayer;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xHuggingAbortPos;
    KX_Player_Move* m_apxMoves[kMaxMoves] = {};
    uint32_t m_uNumMoves = 0;
    KX_Player_Move* m_apxRegistered[kMaxMoves] = {};
    uint32_t m_uNumRegistered = 0;
    KX_Player_Move* m_pxCurrentMove = nullptr;
};
