#include "game/player/KX_Player_Move.h"

bool KX_Player_Move::AddNextMove(KX_Player_Move* move) {
    if (move == nullptr || m_uNumNextMoves >= kMaxNextMoves) {
        return false;
    }
    m_apxNextMoves[m_uNumNextMoves++] = move;
    return true;
}
