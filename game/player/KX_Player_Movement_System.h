// A local player's contextual moves (crouching, diving, climbing, peeking, using objects...): the system
// owns every move of the player's move graph, polls the registered ones in registration order and runs
// at most one at a time. While a move runs the player takes its position, velocity and orientation from
// the system, and the move's properties say what the player may do meanwhile. The system also keeps the
// two remembered positions of the cover moves and the stand and placement queries the moves share.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/player/KX_Player_Move.h"

class Tavik_Animation;
class KX_ClientActor_Player;

class KX_Player_Movement_System {
public:
    // The property bits the player's own code reads.
    static constexpr uint16_t kMoveAllowsFiring = KX_Player_Move::kAllowsFiring;
    static constexpr uint16_t kMoveAllowsHealthPack = KX_Player_Move::kAllowsHealthPacks;
    static constexpr uint16_t kMoveAllowsSniping = KX_Player_Move::kMayStartWhileSniping;
    static constexpr uint16_t kMoveTakesOrientation = KX_Player_Move::kDrivesOrientation;
    static constexpr uint16_t kMoveAllowsTurning = KX_Player_Move::kAllowsPosing;
    static constexpr uint16_t kMoveToggledByAnimFlag = KX_Player_Move::kIgnoresGravity;
    // Moves the system can own: the polled ones and the follow-ups together.
    static constexpr uint32_t kMaxMoves = 32;
    static constexpr float kNearWall = 0.65f;
    static constexpr uint32_t kFixTries = 1000;
    static constexpr uint32_t kStandCandidates = 20;
    static constexpr float kStandStep = 0.01f;

    // The system of the player (its owner, which outlives it).
    explicit KX_Player_Movement_System(KX_ClientActor_Player* player);
    virtual ~KX_Player_Movement_System();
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

    // Once per frame: runs the active move, or starts the first registered move that asks to.
    void Update();
    // Drops the active move without aborting it and forgets the remembered positions.
    void Reset();
    // Aborts the active move; it stays the active move.
    void HandlePlayerDeath();

    bool IsMoveInProgress() const { return m_pxActiveMove != nullptr; }
    KX_Player_Move* GetCurrentMove() const { return m_pxActiveMove; }
    bool MoveAllowsPosing() const;
    bool IsPositionBased() const;
    const Tavik_Vector_3& GetMovementPos() const { return m_xMovementPosition; }
    const Tavik_Vector_3& GetMovementVel() const { return m_xMovementVelocity; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xMovementOrientation; }
    // The active move's property word; 0 without a move.
    uint16_t GetRunningMoveFlags() const;
    // Flips bits of the active move's property word (the animation-flag events do); nothing without a move.
    void ToggleRunningMoveFlags(uint16_t bits);
    // Non-zero while the active move holds the player's motion animations.
    uint8_t GetMotionHold() const;

    // Places the player at the place, or at the nearest free place found by nudging (off a near wall,
    // onto the floor below, then upwards), after at most kFixTries tries.
    void FixPlayerPosition(const Tavik_Vector_3& place) const;
    // Whether the standing box (or else the crouched box, then crouchOnly is set) fits at the place or up
    // to 19 steps of 0.01 above it; output gets the last candidate tried.
    bool CanPlayerStandAtPosition(const Tavik_Vector_3& place, bool* crouchOnly, Tavik_Vector_3* output) const;
    // Where the animation of the slot carries the player after `time`: the start position plus the
    // start orientation times the clip's root offset; the start position when that is unknown.
    void GetAnimEndPosition(Tavik_Vector_3& out, uint32_t slot, const Tavik_Vector_3& start,
                            const Tavik_Matrix_3x3& orientation, float time) const;

    // The first call after a restore wins.
    void SetPeekStartPosAndOrient(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);
    void RestorePeekStartPosAndOrient();
    bool HasPeekStart() const { return m_bPeekStartStored; }
    const Tavik_Vector_3& GetPeekStartPos() const { return m_xPeekStartPosition; }
    const Tavik_Matrix_3x3& GetPeekStartOrient() const { return m_xPeekStartOrientation; }
    void SetHuggingAbortPos(const Tavik_Vector_3& place);
    void RestoreHuggingAbortPos();
    bool HasHuggingAbortPos() const { return m_bHuggingAbortStored; }
    const Tavik_Vector_3& GetHuggingAbortPos() const { return m_xHuggingAbortPosition; }
    float m_fBlindFireTimer = 0.0f;

    KX_ClientActor_Player* GetPlayer() const { return m_pxPlayer; }

private:
    bool Own(KX_Player_Move* move);
    // Fetches the move's outputs and applies its weapon, dynamics and gravity properties.
    void TakeOutputs(KX_Player_Move* move);

    KX_ClientActor_Player* m_pxPlayer;
    KX_Player_Move* m_apxRegistered[kMaxMoves] = {};
    uint32_t m_uNumRegistered = 0;
    KX_Player_Move* m_apxMoves[kMaxMoves] = {};
    uint32_t m_uNumMoves = 0;
    KX_Player_Move* m_pxActiveMove = nullptr;
    Tavik_Vector_3 m_xMovementVelocity;
    Tavik_Vector_3 m_xMovementPosition;
    Tavik_Matrix_3x3 m_xMovementOrientation;
    Tavik_Vector_3 m_xPeekStartPosition;
    Tavik_Matrix_3x3 m_xPeekStartOrientation;
    bool m_bPeekStartStored = false;
    Tavik_Vector_3 m_xHuggingAbortPosition;
    bool m_bHuggingAbortStored = false;
    // Reads root motion for GetAnimEndPosition only.
    Tavik_Animation* m_pxAnimation = nullptr;
};
