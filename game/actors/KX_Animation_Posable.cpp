/*
 * Passes the skin hash on to the engine's posable animation and answers its bone query with one
 * constant table.
 */
#include "game/actors/KX_Animation_Posable.h"

const int g_aiPosableBoneIndexArray[7] = {0, 1, 2, 3, 4, 5, 6};

KX_Animation_Posable::KX_Animation_Posable(unsigned int skinHash) : Tavik_Animation_Posable(skinHash) {}

KX_Animation_Posable::~KX_Animation_Posable() = default;

const int* KX_Animation_Posable::GetPosableBoneIndexArray() const { return g_aiPosableBoneIndexArray; }
