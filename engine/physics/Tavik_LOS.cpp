#include "engine/physics/Tavik_LOS.h"

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Module_System.h"

Tavik_LOS_OutputData Tavik_LOS::s_xData;
uint32_t Tavik_LOS::s_uLOSTestCount = 0;
uint32_t Tavik_LOS::s_uPolyFlagsToIgnore = 0;
uint32_t Tavik_LOS::s_uPolyFlagsToTestFor = Tavik_LOS_InputData::TEST_FOR_ALL;

Tavik_LOS_OutputData* Tavik_LOS::TestAgainstEnvironment(const Tavik_LOS_InputData& xInput) {
    ++s_uLOSTestCount;
    s_xData.Reset(xInput.m_fMaxDistance);
    SetPolyFilters(xInput);
    s_xData.m_bHitEnvironment = Tavik_Module_System::s_xHandler.FindPolyInLOS_New(&xInput, &s_xData);
    return &s_xData;
}

Tavik_LOS_OutputData* Tavik_LOS::TestAgainstEverything(const Tavik_LOS_InputData& xInput) {
    TestAgainstEnvironment(xInput);
    Tavik_Entity_System::FindEntityInLOS(&xInput, &s_xData);
    // The flag says the level was the nearest thing hit, so an entity in front of it clears it.
    if (s_xData.m_uEntityGUID != 0) {
        s_xData.m_bHitEnvironment = false;
    }
    return &s_xData;
}
