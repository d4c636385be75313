// The graph template over a value type (float or Tavik_Vector_2) and its clamping helpers: a value,
// or each component of a Tavik_Vector_2 against the same limit, is raised to a lower limit or
// lowered to an upper limit, in place.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_2.h"

namespace Tavik_GraphClamp {
inline void ToMinimum(float& fValue, float fLimit) {
    if (fValue < fLimit) {
        fValue = fLimit;
    }
}
inline void ToMaximum(float& fValue, float fLimit) {
    if (fValue > fLimit) {
        fValue = fLimit;
    }
}
inline void ToMinimum(Tavik_Vector_2& xValue, float fLimit) {
    ToMinimum(xValue.x, fLimit);
    ToMinimum(xValue.y, fLimit);
}
inline void ToMaximum(Tavik_Vector_2& xValue, float fLimit) {
    ToMaximum(xValue.x, fLimit);
    ToMaximum(xValue.y, fLimit);
}
}  // namespace Tavik_GraphClamp

template <typename T>
class Tavik_Graph {
public:
    static void ClampToMinimum(T& xValue, float fLimit) { Tavik_GraphClamp::ToMinimum(xValue, fLimit); }
    static void ClampToMaximum(T& xValue, float fLimit) { Tavik_GraphClamp::ToMaximum(xValue, fLimit); }
};
