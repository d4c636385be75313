#include "engine/render/Tavik_GI_Solution.h"

void Tavik_GI_Solution::Initialise() {}
void Tavik_GI_Solution::Shutdown() {}
void Tavik_GI_Solution::Reset() {}
