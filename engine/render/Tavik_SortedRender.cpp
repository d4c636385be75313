#include "engine/render/Tavik_SortedRender.h"

bool Tavik_SortedRender::m_bActive = false;

void Tavik_SortedRender::Start() {}

void Tavik_SortedRender::End() {}

void Tavik_SortedRender::AddAnimation(Tavik_Animation* /*animation*/, const Tavik_Vector_3& /*position*/,
                                      const Tavik_Matrix_3x3& /*orientation*/, uint32_t /*cameraMask*/,
                                      uint32_t /*flags*/, const Tavik_Vector_3& /*centre*/, float /*radius*/) {}
