// The console half of the sorted list: opaque items group by their kind first.
#include "engine/render/Tavik_SortedRender.h"

uint32_t Tavik_SortedRenderItem::Platform_GetSortBias(int32_t iKind) { return static_cast<uint32_t>(iKind); }
