// The rules of a penetrating shot: how much each level material and each kind of entity stops it, and
// how far it may still fly once level geometry has slowed it. The engine's rules stop the shot at the
// first thing it hits; a weapon with a penetrating bullet derives its own.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_LOS_OutputData;

class Tavik_Penetration {
public:
    virtual ~Tavik_Penetration() = default;
    // Stopping power of a level surface of the engine material id; 1.0 stops the shot.
    virtual float GetStoppingPower(int16_t sMaterial) const;
    // Stopping power of an entity hit, given its hit record and classification.
    virtual float GetStoppingPower(const Tavik_LOS_OutputData& xOutput, uint16_t uClassification) const;
    // Once the summed stopping power of level hits exceeds this, the remaining range is capped.
    virtual float GetThresholdBeforeMaxDistanceKicksIn() const;
    // That cap.
    virtual float GetMaxDistanceAfterEnvironmentImpact() const;
};
