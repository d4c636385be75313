// A local player's contextual moves (climbing, vaulting, rolling, using objects...): at most one move
// runs at a time, and the running move's flag word tells the player what it allows.
// Not built yet: no move is ever registered, so none is ever in progress.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"

class KX_ClientActor_Player;

class KX_Player_Movement_System {
public:
    // Bits of the running move's flag word.
    static constexpr uint16_t kMoveAllowsFiring = 0x0004;
    static constexpr uint16_t kMoveAllowsHealthPack = 0x0008;
    static constexpr uint16_t kMoveAllowsSniping = 0x0020;
    static constexpr uint16_t kMoveTakesOrientation = 0x0040;
    static constexpr uint16_t kMoveAllowsTurning = 0x0200;

    explicit KX_Player_Movement_System(KX_ClientActor_Player* player) : m_pxPlayer(player) {}

    void Update();
    void Reset();
    void HandlePlayerDeath();

    bool IsMoveInProgress() const { return false; }
    bool MoveAllowsPosing() const { return true; }
    // The running move's flag word; 0 without a move.
    uint16_t GetRunningMoveFlags() const { return 0; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    // Non-zero while a move holds the player's motion animations.
    uint8_t GetMotionHold() const { return 0; }

    KX_ClientActor_Player* GetPlayer() const { return m_pxPlayer; }

private:
    KX_ClientActor_Player* m_pxPlayer;
    Tavik_Matrix_3x3 m_xOrientation;
};
