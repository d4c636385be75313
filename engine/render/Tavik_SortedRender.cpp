#include "engine/render/Tavik_SortedRender.h"

bool Tavik_SortedRender::m_bActive = false;

void Tavik_SortedRender::Start() {}

void Tavik_SortedRender::End() {}
