/*
 * Supplies the default rules: each hit has a stopping power of 1.0, and the cap of 1.0e9 is in
 * practice no limit.
 */
#include "engine/physics/Tavik_Penetration.h"

float Tavik_Penetration::GetStoppingPower(int16_t /*sMaterial*/) const { return 1.0f; }

float Tavik_Penetration::GetStoppingPower(const Tavik_LOS_OutputData& /*xOutput*/, uint16_t /*uClassification*/) const {
    return 1.0f;
}

float Tavik_Penetration::GetThresholdBeforeMaxDistanceKicksIn() const { return 1.0f; }

float Tavik_Penetration::GetMaxDistanceAfterEnvironmentImpact() const { return 1.0e9f; }
