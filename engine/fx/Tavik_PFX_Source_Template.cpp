/*
 * Parses an emitter's template from a chunk stream, field by field in a fixed order, and refuses
 * truncated data and non-finite plain floats or force vectors.
 */
#include "engine/fx/Tavik_PFX_Source_Template.h"

#include <cmath>

#include "engine/fx/Tavik_PFX_Curve.h"

bool Tavik_PFX_Source_Template::Read(Tavik_Chunk_Stream& xStream, uint32_t uVersion) {
    // Fields are overwritten as they are read, so a false return leaves the template partly
    // filled.
    if (!Tavik_PFX_Curve::Read(xStream, m_xSpeedCurve) || !Tavik_PFX_Curve::Read(xStream, m_xDirectionCurve) ||
        !Tavik_PFX_Curve::Read(xStream, m_xSpeedVarianceCurve) || !Tavik_PFX_Curve::Read(xStream, m_xSpreadCurve) ||
        !Tavik_PFX_Curve::Read(xStream, m_xRateCurve) || !Tavik_PFX_Curve::Read(xStream, m_xChanceCurve) ||
        !Tavik_PFX_Curve::Read(xStream, m_xForceCurve) || !Tavik_PFX_Curve::Read(xStream, m_xTurbulenceCurve) ||
        !Tavik_ReadChunkVector3(xStream, m_xForceVector) || !Tavik_ReadChunkU32(xStream, m_uParticleTemplateHash)) {
        return false;
    }
    // The order here is the order in the stream; moving an entry would shift the values into the
    // wrong fields.
    float* const apfFloats[] = {&m_fDuration,        &m_fDrag,           &m_fRestitution,
                                &m_fSourceBounce,    &m_fFriction,       &m_fTimeScale,
                                &m_fInheritVelocity, &m_fTurbulenceFrequency, &m_fNearDistance,
                                &m_fFarDistance,     &m_fGatingDelay};
    for (float* const pfValue : apfFloats) {
        if (!Tavik_ReadChunkFloat(xStream, *pfValue) || !std::isfinite(*pfValue)) {
            return false;
        }
    }
    if (!Tavik_ReadChunkU32(xStream, m_uMaxParticles)) {
        return false;
    }
    if (m_uMaxParticles > kMaxParticlesLimit) {
        m_uMaxParticles = kMaxParticlesLimit;
    }
    // Streams before version 5 carry no parent index, so they keep -1, which CreateParticle takes
    // as no parent.
    m_iParentSource = -1;
    if (uVersion >= 5 && !Tavik_ReadChunkS32(xStream, m_iParentSource)) {
        return false;
    }
    return Tavik_ReadChunkU32(xStream, m_uFlags) && std::isfinite(m_xForceVector.x) &&
           std::isfinite(m_xForceVector.y) && std::isfinite(m_xForceVector.z);
}
