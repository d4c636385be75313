// The particle trail that rides on a client projectile: created at the projectile, moved with it each
// frame and stopped when the projectile goes. Riders differ in whether a trail that has died is made
// again and in how it is moved, so those are chosen per rider.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_ClientProjectileTrail {
public:
    enum class Move : uint8_t {
        POSITION_ONLY,              // moved by position; keeps the orientation it was made with
        POSITION_THEN_ORIENTATION,  // position, then orientation, set one after the other
        POSITION_AND_ORIENTATION,   // both in one call
    };
    enum class Renewal : uint8_t {
        CREATE_OR_MOVE,      // made while there is none, moved once there is; a dead trail is not replaced
        CREATE_THEN_MOVE,    // as above, but the frame that makes it also moves it
        REPLACE_WHEN_DEAD,   // moved while it lives, made again when it has died
    };

    KX_ClientProjectileTrail(uint32_t templateHash, uint16_t effectFlags, Move move, Renewal renewal)
        : m_uTemplate(templateHash), m_usEffectFlags(effectFlags), m_eMove(move), m_eRenewal(renewal) {}
    // Stops a trail that still exists; its particles die out.
    ~KX_ClientProjectileTrail() { Stop(); }
    KX_ClientProjectileTrail(const KX_ClientProjectileTrail&) = delete;
    KX_ClientProjectileTrail& operator=(const KX_ClientProjectileTrail&) = delete;

    // One frame at the projectile's position and orientation. A refused effect (the budget is spent)
    // leaves the id 0, so it is asked for again next frame.
    void Ride(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);
    void Stop();
    uint32_t GetEffect() const { return m_uEffect; }

private:
    void MoveEffect(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);

    uint32_t m_uTemplate;
    uint16_t m_usEffectFlags;
    Move m_eMove;
    Renewal m_eRenewal;
    uint32_t m_uEffect = 0;
};
