#include "engine/physics/Tavik_OrientedVolume.h"

bool Tavik_OrientedVolume::Contains(const Tavik_Vector_3& xPoint) const {
    if (m_xOrientation.w == 1.0f) {
        return m_xBox.Contains(xPoint);
    }
    // Turn the point about the box centre by the inverse rotation (the conjugate's vector part).
    const Tavik_Vector_3 xCentre = m_xBox.GetCentre();
    const Tavik_Vector_3 xOffset = xPoint - xCentre;
    const Tavik_Vector_3 xAxis(-m_xOrientation.x, -m_xOrientation.y, -m_xOrientation.z);
    const float fW = m_xOrientation.w;
    const Tavik_Vector_3 xTurned = xAxis * (2.0f * xAxis.Dot(xOffset)) +
                                   xOffset * (fW * fW - xAxis.LengthSquared()) + xAxis.Cross(xOffset) * (2.0f * fW);
    return m_xBox.Contains(xCentre + xTurned);
}
