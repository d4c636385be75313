#include "engine/core/Tavik_Vector_3.h"

#include "engine/core/Tavik_Random.h"

Tavik_Vector_3 Tavik_Vector_3::ChooseRandomDirectionInCone(float fOuterAngle, float fInnerAngle) const {
    const Tavik_Vector_3 xAxis = Normalised();
    if (fInnerAngle > fOuterAngle) {
        return xAxis;
    }

    // A first perpendicular from the axis: drop its smallest component and swap the other two.
    const float fAbsX = std::fabs(xAxis.x);
    const float fAbsY = std::fabs(xAxis.y);
    const float fAbsZ = std::fabs(xAxis.z);
    Tavik_Vector_3 xP;
    if (fAbsX <= fAbsY && fAbsX <= fAbsZ) {
        xP.Set(0.0f, xAxis.z, -xAxis.y);
    } else if (fAbsY <= fAbsZ) {
        xP.Set(-xAxis.z, 0.0f, xAxis.x);
    } else {
        xP.Set(xAxis.y, -xAxis.x, 0.0f);
    }
    xP.Normalise();
    const Tavik_Vector_3 xQ = xAxis.Cross(xP);

    Tavik_RandomGenerator& xGenerator = Tavik_Random::s_xSharedGenerator;

    // A direction around the axis, uniform in angle: rejection-sample the unit disc, keeping away
    // from its centre so that the scaling below stays well conditioned.
    float fA;
    float fB;
    float fSqd;
    do {
        fA = 2.0f * xGenerator.GetUniformFloat() - 1.0f;
        fB = 2.0f * xGenerator.GetUniformFloat() - 1.0f;
        fSqd = fA * fA + fB * fB;
    } while (fSqd < 0.01f || fSqd > 1.0f);
    const float fDiscLength = std::sqrt(fSqd);
    fA /= fDiscLength;
    fB /= fDiscLength;

    // Uniform in cos(theta) between the two cone angles gives an even spread over the sphere's band.
    const float fCosOuter = std::cos(fOuterAngle);
    const float fCosInner = std::cos(fInnerAngle);
    float fCosTheta = fCosOuter + (fCosInner - fCosOuter) * xGenerator.GetUniformFloat();
    if (fCosTheta < -1.0f) {
        fCosTheta = -1.0f;
    } else if (fCosTheta > 1.0f) {
        fCosTheta = 1.0f;
    }
    const float fSinSqd = 1.0f - fCosTheta * fCosTheta;
    const float fSinTheta = fSinSqd <= 1e-15f ? 0.0f : std::sqrt(fSinSqd);

    return xAxis * fCosTheta + (xQ * fB + xP * fA) * fSinTheta;
}
