// One contextual move of a local player's movement system (climbing, vaulting, peeking, rolling,
// using objects...). A move knows the moves that may follow it directly; the movement system polls the
// moves registered with it, in registration order, and runs at most one at a time.
// The moves' own start conditions and logic are not built yet: a move never asks to start.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_Player_Movement_System;

class KX_Player_Move {
public:
    static constexpr uint32_t kMaxNextMoves = 8;

    KX_Player_Move(KX_Player_Movement_System* system, const char* name) : m_pxSystem(system), m_pszName(name) {}
    virtual ~KX_Player_Move() = default;
    KX_Player_Move(const KX_Player_Move&) = delete;
    KX_Player_Move& operator=(const KX_Player_Move&) = delete;

    // Links a move that may follow this one directly; false when the list is full or the move is null.
    bool AddNextMove(KX_Player_Move* move);
    uint32_t GetNumNextMoves() const { return m_uNumNextMoves; }
    KX_Player_Move* GetNextMove(uint32_t index) const { return index < m_uNumNextMoves ? m_apxNextMoves[index] : nullptr; }

    // Whether the move wants to start now (never, until the moves are built).
    virtual bool ShouldStart() { return false; }
    virtual void Start() {}
    // One frame of the running move; false when it has finished.
    virtual bool Update() { return false; }
    virtual void Stop() {}

    // The move places the player itself (its own position and velocity) instead of the dynamics.
    virtual bool IsPositionBased() const { return false; }
    virtual const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    virtual const Tavik_Vector_3& GetVelocity() const { return m_xVelocity; }
    // The running move's flag word (KX_Player_Movement_System's kMove* bits).
    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t flags) { m_usFlags = flags; }

    const char* GetName() const { return m_pszName; }
    KX_Player_Movement_System* GetSystem() const { return m_pxSystem; }

protected:
    KX_Player_Movement_System* m_pxSystem;
    const char* m_pszName;
    uint16_t m_usFlags = 0;
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xVelocity;

private:
    KX_Player_Move* m_apxNextMoves[kMaxNextMoves] = {};
    uint32_t m_uNumNextMoves = 0;
};
