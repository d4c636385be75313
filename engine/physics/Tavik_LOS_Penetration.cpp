/*
 * Follows one shot through the level first and the entities second, using static arrays of
 * records, stopping powers and sort positions. The level pass casts again from just beyond each
 * hit until the summed power reaches 1, a cast misses, the reach runs out or the level's share of
 * records is used. It leaves the remaining reach in s_fMaxDistance, where the entity pass starts:
 * the walker hands out the next free record, and RegisterHit files each hit by distance and may
 * shorten the reach. Records stay in order of arrival; only g_aiSortIndex is sorted.
 */
#include "engine/physics/Tavik_LOS_Penetration.h"

#include <algorithm>

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/physics/Tavik_Penetration.h"

Tavik_LOS_OutputData Tavik_LOS_Penetration::g_axOutputArray[MAX_HITS];
float Tavik_LOS_Penetration::g_afStoppingPower[MAX_HITS] = {};
int32_t Tavik_LOS_Penetration::g_aiSortIndex[MAX_HITS] = {};
int32_t Tavik_LOS_Penetration::s_iNumHits = 0;
float Tavik_LOS_Penetration::s_fMaxDistance = 0.0f;
Tavik_LOS_InputData Tavik_LOS_Penetration::g_xInputData;

namespace {

// A record ready for the next entity test: nothing hit yet, accepting only hits nearer than fDistance.
void PrepareRecord(Tavik_LOS_OutputData& xRecord, float fDistance) {
    xRecord.Reset(fDistance);
    // Reset leaves these two alone, so an entity hit would otherwise show the module and polygon
    // of an earlier shot.
    xRecord.m_iModule = -1;
    xRecord.m_iPoly = -1;
}

// Walks the entities with the record for the next hit, registering every hit as it comes.
class PenetrationWalker final : public Tavik_Entity_System::LOSWalker {
public:
    explicit PenetrationWalker(const Tavik_Penetration& xPenetration) : m_rxPenetration(xPenetration) {}
    Tavik_LOS_OutputData* GetOutput() override {
        const int32_t iNext = Tavik_LOS_Penetration::s_iNumHits;
        return iNext < Tavik_LOS_Penetration::MAX_HITS ? &Tavik_LOS_Penetration::g_axOutputArray[iNext] : nullptr;
    }
    bool OnHit(uint16_t uClassification) override {
        return Tavik_LOS_Penetration::RegisterHit(m_rxPenetration, uClassification);
    }

private:
    const Tavik_Penetration& m_rxPenetration;
};

}  // namespace

void Tavik_LOS_Penetration::TestAgainstEnvironment(const Tavik_LOS_InputData* pxInput,
                                                   const Tavik_Penetration& xPenetration) {
    // Cleared before the null test, so that a null request does not leave the previous shot's hits
    // readable.
    s_iNumHits = 0;
    s_fMaxDistance = 0.0f;
    if (pxInput == nullptr) {
        return;
    }
    ++Tavik_LOS::s_uLOSTestCount;
    Tavik_LOS::SetPolyFilters(*pxInput);

    // The caller's request stays untouched: from the first hit on the ray advances in a working copy.
    Tavik_LOS_InputData* pxRay = nullptr;
    const Tavik_LOS_InputData* pxCurrent = pxInput;
    float fSum = 0.0f;
    do {
        Tavik_LOS_OutputData& xRecord = g_axOutputArray[s_iNumHits];
        xRecord.Reset(pxCurrent->m_fMaxDistance);
        xRecord.m_bHitEnvironment = Tavik_Module_System::s_xHandler.FindPolyInLOS_New(pxCurrent, &xRecord);
        if (!xRecord.m_bHitEnvironment) {
            break;
        }
        float fPower = xPenetration.GetStoppingPower(xRecord.m_sMaterial);
        g_afStoppingPower[s_iNumHits] = fPower;
        ++s_iNumHits;
        fSum += fPower;
        // Stopping at seven of the eight records keeps one free for an entity in front of the last
        // surface.
        if (s_iNumHits == MAX_ENVIRONMENT_HITS) {
            // The last level record left: it stops the shot, whatever it is made of.
            g_afStoppingPower[s_iNumHits - 1] = 1.0f;
            fSum = 1.0f;
        }
        if (fSum >= 1.0f) {
            break;
        }
        if (pxRay == nullptr) {
            g_xInputData = *pxInput;
            pxRay = &g_xInputData;
            pxCurrent = pxRay;
        }
        // A hit at 4.0 with a reach of 10 moves the start by 4.01 and leaves a reach of 5.99.
        // Without the extra 0.01 the next cast could find the same surface again at distance 0.
        const float fStep = xRecord.m_fDistance + STEP_PAST_HIT;
        pxRay->m_xOrigin += pxRay->m_xDirection * fStep;
        pxRay->m_fMaxDistance -= fStep;
        // Once the power spent exceeds the threshold the rest of the flight is capped; the minimum
        // keeps the cap from lengthening a shorter reach.
        if (xPenetration.GetThresholdBeforeMaxDistanceKicksIn() < fSum) {
            pxRay->m_fMaxDistance =
                std::min(pxRay->m_fMaxDistance, xPenetration.GetMaxDistanceAfterEnvironmentImpact());
        }
    } while (pxCurrent->m_fMaxDistance >= 0.0f);

    // Each cast measured from its own start, which lay 0.01 past the previous hit.
    for (int32_t iHit = 0; iHit < s_iNumHits; ++iHit) {
        // Going upwards, the previous entry is already a total: hits at 4.0 and then 2.0 become
        // 4.0 and 6.01.
        if (iHit > 0) {
            g_axOutputArray[iHit].m_fDistance += g_axOutputArray[iHit - 1].m_fDistance + STEP_PAST_HIT;
        }
        // Level hits arrive nearest first, so their sorted order is the order of arrival.
        g_aiSortIndex[iHit] = iHit;
    }
    if (s_iNumHits == 0) {
        s_fMaxDistance = pxInput->m_fMaxDistance;
    } else if (fSum >= 1.0f) {
        s_fMaxDistance = g_axOutputArray[s_iNumHits - 1].m_fDistance;
    } else {
        s_fMaxDistance = g_axOutputArray[s_iNumHits - 1].m_fDistance + pxCurrent->m_fMaxDistance;
    }
}

void Tavik_LOS_Penetration::TestAgainstEverything(const Tavik_LOS_InputData* pxInput,
                                                  const Tavik_Penetration& xPenetration) {
    TestAgainstEnvironment(pxInput, xPenetration);
    if (pxInput == nullptr || s_iNumHits >= MAX_HITS) {
        return;
    }
    PrepareRecord(g_axOutputArray[s_iNumHits], s_fMaxDistance);
    PenetrationWalker xWalker(xPenetration);
    // The walk takes the original request, not the advanced copy, so entity distances compare
    // directly with the level totals.
    Tavik_Entity_System::WalkEntitiesInLOS(pxInput, xWalker);

    // Keep the hits up to the one where the summed power first reaches 1.
    float fSum = 0.0f;
    // An entity may have landed in front of earlier hits, so the sum is taken again in distance
    // order. Powers 0.4, 0.7 and 0.5 reach 1.1 at the second hit, and two hits are kept.
    for (int32_t iOrder = 0; iOrder < s_iNumHits; ++iOrder) {
        const int32_t iHit = g_aiSortIndex[iOrder];
        fSum += g_afStoppingPower[iHit];
        if (fSum >= 1.0f) {
            s_iNumHits = iOrder + 1;
            s_fMaxDistance = g_axOutputArray[iHit].m_fDistance;
            break;
        }
    }
}

bool Tavik_LOS_Penetration::RegisterHit(const Tavik_Penetration& xPenetration, uint16_t uClassification) {
    const int32_t iNew = s_iNumHits;
    if (iNew < 0 || iNew >= MAX_HITS) {
        return false;
    }
    const Tavik_LOS_OutputData& xRecord = g_axOutputArray[iNew];
    g_afStoppingPower[iNew] = xPenetration.GetStoppingPower(xRecord, uClassification);
    const float fDistance = xRecord.m_fDistance;

    // Hits at or before the new one stay in front of it, so equal distances keep the order of arrival.
    int32_t iPlace = 0;
    while (iPlace < iNew && g_axOutputArray[g_aiSortIndex[iPlace]].m_fDistance <= fDistance) {
        ++iPlace;
    }
    // With hits at 2, 5 and 9 in order 0, 1, 2, a new hit at 4 in record 3 gives the order 0, 3,
    // 1, 2.
    for (int32_t iOrder = iNew; iOrder > iPlace; --iOrder) {
        g_aiSortIndex[iOrder] = g_aiSortIndex[iOrder - 1];
    }
    g_aiSortIndex[iPlace] = iNew;

    float fSum = 0.0f;
    // The reach changes only if the sum gets to 1. A wall of power 1 at 9 behind an entity of 0.5
    // at 4 still stops the shot at 9; another entity of 0.6 at 6 moves the stop to 6.
    for (int32_t iOrder = 0; iOrder <= iNew; ++iOrder) {
        const int32_t iHit = g_aiSortIndex[iOrder];
        fSum += g_afStoppingPower[iHit];
        if (fSum >= 1.0f) {
            s_fMaxDistance = g_axOutputArray[iHit].m_fDistance;
            break;
        }
    }

    ++s_iNumHits;
    // The last record is filled, so there is no next one to prepare.
    if (s_iNumHits == MAX_HITS) {
        return false;
    }
    PrepareRecord(g_axOutputArray[s_iNumHits], s_fMaxDistance);
    return true;
}

const Tavik_LOS_OutputData* Tavik_LOS_Penetration::GetHit(int32_t iHit) {
    // Hits cut off by the final trim are still in the arrays; the count alone hides them.
    if (iHit < 0 || iHit >= s_iNumHits) {
        return nullptr;
    }
    const int32_t iRecord = g_aiSortIndex[iHit];
    if (iRecord < 0 || iRecord >= MAX_HITS) {
        return nullptr;
    }
    return &g_axOutputArray[iRecord];
}
