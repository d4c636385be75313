#include "engine/animation/Tavik_Animation_IK_Solver.h"

void Tavik_Animation_IK_Solver::UpdateBones(Tavik_Animation&) {}
